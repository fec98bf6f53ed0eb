#include "base/shared.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tavro {
namespace {

class QuietHook {
 public:
  QuietHook() : previous_(set_crash_hook([](const FailureReport&) {})) {}
  ~QuietHook() { set_crash_hook(previous_); }

 private:
  CrashHook previous_;
};

TEST(SharedRecord, UpdatesFromManyThreadsAreSerialised) {
  auto counter = make_shared_record<int>(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([counter] {
      for (int i = 0; i < 10000; ++i) counter->with([](int& value) { ++value; });
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter->snapshot(), 40000);
}

TEST(SharedRecord, ExceptionUnderTheLockPoisonsTheRecord) {
  QuietHook quiet;
  auto record = make_shared_record<std::string>("before");
  EXPECT_THROW(record->with([](std::string& value) {
    value = "half-";
    throw std::runtime_error("writer died");
  }),
               std::runtime_error);
  try {
    record->snapshot();
    FAIL() << "a poisoned record was read";
  } catch (const InvariantFailure& failure) {
    EXPECT_EQ(failure.text(), "poisoned lock");
  }
}

TEST(SharedRecord, WithReturnsWhatTheFunctionReturns) {
  auto record = make_shared_record<std::vector<int>>(std::vector<int>{1, 2, 3});
  EXPECT_EQ(record->with([](std::vector<int>& v) { return v.size(); }), 3u);
}

}  // namespace
}  // namespace tavro
