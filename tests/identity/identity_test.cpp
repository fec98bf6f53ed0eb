#include "identity/identity.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include "identity/data_dir.h"
#include "identity/id.h"
#include "os/files.h"
#include "os/protected_storage.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro::identity {
namespace {

using testing::TempDir;

class IdentityFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  testing::ScopedEnv env;
  std::filesystem::path folder = dir / "data/TAVRO";
  std::filesystem::path file = folder / "identity.key";
  os::UserProtection protection{dir / "keys/user.key", os::process_owner()};

  void SetUp() override { env.set("TMPDIR", dir.path().string()); }

  Identity load(bool persist) { return load_or_create_identity_in(folder, persist, protection); }

  crypto::Bytes file_bytes() { return *os::read_whole_file(file); }

  void put_file(const crypto::Bytes& content) {
    ASSERT_TRUE(os::create_private_directories(folder));
    ASSERT_TRUE(os::write_file_replacing(file, content));
  }

  static crypto::Bytes raw_pair(const Identity& identity) {
    crypto::Bytes bytes(identity.private_key.data(), identity.private_key.data() + 32);
    bytes.insert(bytes.end(), identity.public_key.data(), identity.public_key.data() + 32);
    return bytes;
  }

  bool holds_protected(const Identity& identity) {
    auto plain = protection.unprotect(file_bytes());
    return plain && *plain == raw_pair(identity);
  }
};

TEST_F(IdentityFileTest, FirstStartSavesAProtectedPrivatePairThatLaterStartsRead) {
  Identity first = load(true);
  EXPECT_TRUE(holds_protected(first));
  EXPECT_NE(file_bytes().size(), 64u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  Identity again = load(true);
  EXPECT_EQ(keypair_id(again), keypair_id(first));
  EXPECT_EQ(again.private_key, first.private_key);
}

TEST_F(IdentityFileTest, WithoutPersistNothingIsWritten) {
  load(false);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(IdentityFileTest, UnusableContentIsReplacedOnlyWithPersist) {
  for (std::size_t size : {0u, 63u, 65u}) {
    crypto::Bytes junk(size, 0x5A);
    put_file(junk);
    load(false);
    EXPECT_EQ(file_bytes(), junk) << size;
    Identity fresh = load(true);
    EXPECT_TRUE(holds_protected(fresh)) << size;
  }
}

TEST_F(IdentityFileTest, UnprotectedPairKeepsItsIdAndIsRewrittenProtectedWithPersist) {
  Identity original = load(false);
  put_file(raw_pair(original));

  EXPECT_EQ(keypair_id(load(false)), keypair_id(original));
  EXPECT_EQ(file_bytes(), raw_pair(original));

  EXPECT_EQ(keypair_id(load(true)), keypair_id(original));
  EXPECT_TRUE(holds_protected(original));
}

TEST_F(IdentityFileTest, PairProtectedForAnotherUserCountsAsUnusable) {
  os::UserProtection someone_else(dir / "keys/other.key", os::process_owner());
  put_file(*someone_else.protect(crypto::Bytes(64, 1)));
  Identity fresh = load(true);
  EXPECT_TRUE(holds_protected(fresh));
}

TEST_F(IdentityFileTest, ReadErrorOtherThanMissingLeavesTheFileAlone) {
  std::filesystem::create_directories(file);  // reading it fails with "is a directory"
  testing::write_text(file / "inside", "kept");
  ::testing::internal::CaptureStderr();
  Identity first = load(true);
  std::string said = ::testing::internal::GetCapturedStderr();
  Identity second = load(true);
  EXPECT_THAT(said, ::testing::HasSubstr("identity.key could not be read"));
  EXPECT_NE(keypair_id(first), keypair_id(second));  // fresh, unsaved each run
  EXPECT_EQ(testing::read_text(file / "inside"), "kept");
}

TEST_F(IdentityFileTest, OnlyARegularFileOfTheUsersOwnIsRead) {
  Identity pair = load(false);
  std::filesystem::path elsewhere = dir / "pair.key";
  ASSERT_TRUE(os::write_file_replacing(elsewhere, raw_pair(pair)));
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link to a pair", [&] { std::filesystem::create_symlink(elsewhere, file); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a file too big", [&] { testing::write_text(file, std::string(1 << 20, 'x')); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(os::create_private_directories(folder));
    c.make();
    auto made = std::filesystem::symlink_status(file).type();
    ::testing::internal::CaptureStderr();
    Identity got = load(true);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("identity.key could not be read"))
        << c.what;
    EXPECT_NE(keypair_id(got), keypair_id(pair)) << c.what;
    EXPECT_NE(keypair_id(load(true)), keypair_id(got)) << c.what << ": saved";
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), made) << c.what << ": replaced";
  }
  EXPECT_EQ(*os::read_whole_file(elsewhere), raw_pair(pair));
}

TEST_F(IdentityFileTest, AStartTakesAwayAWriteThatACrashCutShortButNotOneUnderWay) {
  Identity saved = load(true);
  // A crash left one a while ago; another window of the user is writing the other now.
  const std::filesystem::path left = folder / "identity.key.tmp-00000000000000aa";
  const std::filesystem::path writing = folder / "identity.key.tmp-00000000000000bb";
  std::filesystem::copy_file(file, left);
  std::filesystem::copy_file(file, writing);
  const std::time_t crashed = std::time(nullptr) - 2 * 60;
  timespec times[2] = {{.tv_sec = crashed, .tv_nsec = 0}, {.tv_sec = crashed, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), times, 0), 0);

  EXPECT_EQ(keypair_id(load(false)), keypair_id(saved));
  EXPECT_TRUE(std::filesystem::exists(left)) << "a run that saves nothing removed something";
  EXPECT_EQ(keypair_id(load(true)), keypair_id(saved));
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(writing));
}

TEST_F(IdentityFileTest, NoDataFolderGivesAFreshIdentityEveryTime) {
  Identity a = load_or_create_identity_in(std::nullopt, true, protection);
  Identity b = load_or_create_identity_in(std::nullopt, true, protection);
  EXPECT_NE(a.public_key, b.public_key);
}

TEST_F(IdentityFileTest, FolderTakenOverFromTheOldNameKeepsTheId) {
  env.unset("APPDATA").set("HOME", (dir / "home").string());
  std::filesystem::create_directories(dir / "home/Fernlook");
  Identity original = load(false);
  ASSERT_TRUE(os::write_file_replacing(dir / "home/Fernlook/identity.key", *protection.protect(raw_pair(original))));

  EXPECT_EQ(keypair_id(load_or_create_identity_in(data_dir(), true, protection)), keypair_id(original));
  EXPECT_FALSE(std::filesystem::exists(dir / "home/Fernlook"));
  EXPECT_EQ(keypair_id(load_or_create_identity_in(data_dir(), true, protection)), keypair_id(original));
}

}  // namespace
}  // namespace tavro::identity

namespace tavro::identity {
namespace {

// A run elevated for the user nobody.
class IdentityForInvokingUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    env.set("TMPDIR", dir.path().string());
    std::filesystem::create_directory(dir / "home");  // the user's home, theirs
    ASSERT_EQ(::chown((dir / "home").c_str(), nobody.uid, nobody.gid), 0);
    ::chmod(dir.path().c_str(), 0755);
  }

  TempDir dir;
  testing::ScopedEnv env;
  const os::FileOwner nobody{65534, 65534};
  os::UserProtection users{dir / "home/.local/share/tavro-protect/user.key", nobody};
};

TEST_F(IdentityForInvokingUser, AnElevatedRunSavesTheIdentityAsTheUsersOwn) {
  std::filesystem::path folder = dir / "home/TAVRO";

  Identity saved = load_or_create_identity_in(folder, true, users);
  for (const auto& made : {folder, folder / "identity.key"}) {
    struct stat info {};
    ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_uid, nobody.uid) << made;
    EXPECT_EQ(info.st_gid, nobody.gid) << made;
  }
  EXPECT_EQ(keypair_id(load_or_create_identity_in(folder, true, users)), keypair_id(saved));
}

// The user points their data folder at one of root's holding a 64-byte file: the elevated run
// neither takes it as their key pair nor saves it sealed for them.
TEST_F(IdentityForInvokingUser, AnElevatedRunTakesNoFileOfRootsThroughTheUsersFolder) {
  std::filesystem::path roots = dir / "root-only";
  ASSERT_TRUE(os::create_private_directories(roots));
  crypto::Bytes secret(64, 0x42);
  ASSERT_TRUE(os::write_file_replacing(roots / "identity.key", secret));
  std::filesystem::create_directory_symlink(roots, dir / "home/TAVRO");

  Identity got = load_or_create_identity_in(dir / "home/TAVRO", true, users);
  crypto::Bytes got_bytes(got.private_key.data(), got.private_key.data() + 32);
  EXPECT_NE(got_bytes, crypto::Bytes(secret.begin(), secret.begin() + 32));
  EXPECT_EQ(*os::read_whole_file(roots / "identity.key"), secret);
}

// An empty folder of root's behind the user's link gets no identity.key the user would own.
TEST_F(IdentityForInvokingUser, AnElevatedRunMakesNoFileInRootsFolderBehindTheUsersLink) {
  std::filesystem::path roots = dir / "roots";
  std::filesystem::create_directory(roots);  // 0755, root's
  std::filesystem::create_directory_symlink(roots, dir / "home/TAVRO");

  (void)load_or_create_identity_in(dir / "home/TAVRO", true, users);
  EXPECT_TRUE(std::filesystem::is_empty(roots));
}

}  // namespace
}  // namespace tavro::identity
