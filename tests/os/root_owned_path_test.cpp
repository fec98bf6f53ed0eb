#include "os/root_owned_path.h"

#include <gtest/gtest.h>

namespace tavro::os {
namespace {

TEST(RootOwnedPath, WhichFoldersCanBeTrusted) {
  struct Case {
    FolderFacts facts;
    std::optional<std::string> reason;
  } cases[] = {
      {{true, 0, 0755}, std::nullopt},
      {{true, 0, 0700}, std::nullopt},
      {{true, 0, 0555}, std::nullopt},
      {{true, 0, 01755}, std::nullopt},
      {{true, 0, 0775}, "/x can be changed by other users"},
      {{true, 0, 0757}, "/x can be changed by other users"},
      {{true, 0, 01777}, "/x can be changed by other users"},  // sticky or not
      {{true, 1000, 0755}, "/x does not belong to root"},
      {{true, 1000, 0700}, "/x does not belong to root"},
      {{false, 0, 0755}, "/x is not a folder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(untrusted_folder_reason("/x", c.facts), c.reason) << std::oct << c.facts.mode << " " << c.facts.owner;
  }
}

}  // namespace
}  // namespace tavro::os
