#include "base/crash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <vector>

#include "base/log.h"
#include "base/thread.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Puts a recording hook in place for one test and restores the previous one.
class RecordingHook {
 public:
  RecordingHook() {
    previous_ = set_crash_hook([this](const FailureReport& report) {
      std::lock_guard lock(mutex_);
      reports_.push_back(report);
    });
  }
  ~RecordingHook() { set_crash_hook(previous_); }
  std::vector<FailureReport> reports() {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  std::mutex mutex_;
  std::vector<FailureReport> reports_;
  CrashHook previous_;
};

TEST(Crash, DescriptionNamesTheSourceLocationThenTheText) {
  auto where = std::source_location::current();
  std::string prefix = std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":";
  EXPECT_THAT(describe_failure({where, std::nullopt}), StartsWith(prefix));
  EXPECT_EQ(describe_failure({where, std::nullopt}).find('\n'), std::string::npos);
  EXPECT_THAT(describe_failure({where, "key generation"}), HasSubstr("\nkey generation"));
  // Files are named from the source tree, not from the build machine's folders.
  EXPECT_THAT(where.file_name(), StartsWith("tests/base/"));
}

TEST(Crash, InvariantFailureIsReportedBeforeItUnwinds) {
  RecordingHook hook;
  try {
    fail_invariant("impossible state");
    FAIL() << "fail_invariant returned";
  } catch (const InvariantFailure& failure) {
    ASSERT_EQ(hook.reports().size(), 1u);
    EXPECT_EQ(failure.text(), "impossible state");
    EXPECT_EQ(hook.reports()[0].text, "impossible state");
  }
  EXPECT_THROW(fail_invariant_without_text(), InvariantFailure);
  EXPECT_EQ(hook.reports().back().text, std::nullopt);
}

TEST(Crash, LoggingHookWritesACrashLineAndRunsThePreviousHook) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  env.set("TMPDIR", dir.path().string());
  RecordingHook previous;
  install_crash_hook();
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(fail_invariant("poisoned lock"), InvariantFailure);
  ::testing::internal::GetCapturedStderr();

  std::string log = testing::read_text(dir / "TAVRO-log.txt");
  EXPECT_THAT(log, HasSubstr("] crash: tests/base/crash_test.cpp:"));
  EXPECT_THAT(log, HasSubstr("\npoisoned lock\n"));
  EXPECT_EQ(previous.reports().size(), 1u);
}

TEST(Threads, FailureEndsOnlyItsThreadAndCarriesTheName) {
  RecordingHook hook;
  std::string seen_name;
  char system_name[16] = {};
  bool after_failure = false;
  std::thread worker = spawn_thread("tunnel", [&] {
    seen_name = current_thread_name();
    pthread_getname_np(pthread_self(), system_name, sizeof system_name);
    fail_invariant("boom");
    after_failure = true;
  });
  worker.join();
  EXPECT_EQ(seen_name, "tunnel");
  EXPECT_STREQ(system_name, "tunnel");
  EXPECT_FALSE(after_failure);
  ASSERT_EQ(hook.reports().size(), 1u);
  EXPECT_EQ(hook.reports()[0].text, "boom");
}

TEST(Threads, OtherExceptionsAreReportedAsFailuresToo) {
  RecordingHook hook;
  std::string name;
  spawn_thread("", [&] {
    name = current_thread_name();
    throw std::runtime_error("bad input");
  }).join();
  EXPECT_EQ(name, "<unnamed>");
  ASSERT_EQ(hook.reports().size(), 1u);
  EXPECT_EQ(hook.reports()[0].text, "bad input");
}

TEST(Threads, ADetachedThreadRunsOnUnderItsName) {
  std::promise<std::string> name;
  std::future<std::string> seen = name.get_future();
  auto started = spawn_detached_thread("relay", [&name] { name.set_value(current_thread_name()); });
  ASSERT_TRUE(started.has_value()) << started.error().message();
  EXPECT_EQ(seen.get(), "relay");
}

// No process of its own left to the user, a child can start no thread.
[[noreturn]] void start_a_thread_without_room() {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_NPROC, &none) != 0) std::_Exit(3);
  auto started = spawn_detached_thread("relay", [] { std::_Exit(2); });
  if (started) std::_Exit(1);
  std::_Exit(started.error() == std::errc::resource_unavailable_try_again ? 0 : 4);
}

TEST(Threads, ADetachedThreadThatCannotStartGivesTheSystemsReason) {
  EXPECT_EXIT(start_a_thread_without_room(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavro
