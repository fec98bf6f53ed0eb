#include "helper/auto_setup.h"

#include <gtest/gtest.h>

namespace tavro::helper {
namespace {

TEST(HelperSetup, WhenTheWindowProcessSetsTheHelperUp) {
  const crypto::Digest32 own{1};
  const crypto::Digest32 other{2};
  using S = HelperState;
  struct Case {
    const char* what;
    SetupFacts facts;
    bool set_up;
  } cases[] = {
      {"installed copy, not installed", {true, S::NotInstalled, std::nullopt, std::nullopt}, true},
      {"installed copy, stopped", {true, S::Installed, std::nullopt, std::nullopt}, true},
      {"installed copy, running", {true, S::Running, std::nullopt, std::nullopt}, false},
      {"installed copy, unknown", {true, S::Unknown, std::nullopt, std::nullopt}, false},
      {"not installed", {false, S::NotInstalled, own, std::nullopt}, true},
      {"stopped, same build", {false, S::Installed, own, own}, true},
      {"running, same build", {false, S::Running, own, own}, false},
      {"running, another build", {false, S::Running, own, other}, true},
      {"running, copy unreadable", {false, S::Running, own, std::nullopt}, true},
      {"unknown, another build", {false, S::Unknown, own, other}, false},
      {"own file unreadable, running", {false, S::Running, std::nullopt, std::nullopt}, true},
      {"own file unreadable, unknown", {false, S::Unknown, std::nullopt, std::nullopt}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(helper_needs_setup(c.facts), c.set_up) << c.what;
}

TEST(HelperSetup, TheMessageLeftForTheWindow) {
  EXPECT_EQ(setup_message(std::nullopt), "");
  EXPECT_EQ(setup_message(SetupResult{}), "TAVRO was opened as admin, so it set the helper up by itself.");
  EXPECT_EQ(setup_message(SetupResult{"can't start the service (error 2)"}),
            "Couldn't set the helper up by itself: can't start the service (error 2)");
}

}  // namespace
}  // namespace tavro::helper
