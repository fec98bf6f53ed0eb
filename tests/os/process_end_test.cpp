#include "os/process_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using namespace std::chrono_literals;

// Stands for a library that a finalizer tears down at exit while a thread of ours still uses
// it. The finalizer then waits for the thread to see it, which ends the process long before.
std::atomic<bool> library_torn_down{false};
struct Library {
  ~Library() {
    library_torn_down = true;
    std::this_thread::sleep_for(30s);
  }
};

// Only in the child of a death test: the finalizer is set up here.
void use_the_library_until_the_end() {
  static Library library;
  std::thread([] {
    for (;;) {
      if (library_torn_down) std::abort();  // what a use after the teardown comes to
      std::this_thread::sleep_for(1ms);
    }
  }).detach();
}

TEST(EndProcess, EndsWithTheCodeWhileAThreadStillRuns) {
  EXPECT_EXIT(
      {
        use_the_library_until_the_end();
        end_process(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// What the window did when main returned.
TEST(EndProcess, ExitWouldTearTheLibraryDownUnderTheThread) {
  EXPECT_EXIT(
      {
        use_the_library_until_the_end();
        std::exit(3);
      },
      ::testing::KilledBySignal(SIGABRT), "");
}

TEST(EndProcess, BufferedOutputIsWritten) {
  testing::TempDir dir;
  std::filesystem::path path = dir / "out";
  EXPECT_EXIT(
      {
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::fputs("buffered", file);
        end_process(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(testing::read_text(path), "buffered");
}

}  // namespace
}  // namespace tavro::os
