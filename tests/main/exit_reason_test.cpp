#include "main/exit_reason.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(ExitReasonText, Table) {
  struct Case {
    ChildOutcome outcome;
    std::string text;
  } cases[] = {
      {StartFailure{"No such file or directory"}, "could not start: No such file or directory"},
      {os::ExitCode{2}, "the window could not be created (see the log)"},
      {os::ExitCode{0xC0000005}, "crashed inside the graphics driver (0xC0000005)"},
      {os::ExitCode{0xC0000135}, "a Windows part it needs is missing (0xC0000135)"},
      {os::ExitCode{0xC0000409}, "stopped itself after an error (0xC0000409)"},
      {os::ExitCode{1}, "ended with code 0x00000001"},
      {os::ExitCode{0xE000000F}, "ended with code 0xE000000F"},
      {os::ExitCode{0xabcdef}, "ended with code 0x00ABCDEF"},
  };
  for (const auto& c : cases) EXPECT_EQ(exit_reason_text(c.outcome), c.text);
}

}  // namespace
}  // namespace tavro
