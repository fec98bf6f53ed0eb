#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/console_session.h"
#include "os/system_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro::os {
namespace {

TEST(ConsoleRecordFile, CountsOnlyWhenRootAloneCanChangeIt) {
  testing::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  testing::ScopedEnv env;
  env.set(kSystemFolderVariable, dir.path().string());
  EXPECT_EQ(active_console_session(), kNoConsoleSession);

  testing::write_text(console_record_path(), "display=:7\ncookie=/c\n");
  ::chmod(console_record_path().c_str(), 0644);
  EXPECT_EQ(active_console_session(), 7u);

  ::chmod(console_record_path().c_str(), 0666);
  EXPECT_EQ(active_console_session(), kNoConsoleSession);
  ::chmod(console_record_path().c_str(), 0644);
  ASSERT_EQ(::chown(console_record_path().c_str(), 65534, 0), 0);
  EXPECT_EQ(active_console_session(), kNoConsoleSession);
  ASSERT_EQ(::chown(console_record_path().c_str(), 0, 0), 0);
  ::chmod(dir.path().c_str(), 0777);
  EXPECT_EQ(active_console_session(), kNoConsoleSession);
  ::chmod(dir.path().c_str(), 0755);

  testing::write_text(console_record_path(), "display=:7\ninput=secure\n");
  EXPECT_EQ(active_console_session(), kNoConsoleSession);
}

}  // namespace
}  // namespace tavro::os
