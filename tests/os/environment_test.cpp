#include "os/environment.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

namespace tavro::os {
namespace {

TEST(EnvVar, EmptyIsAValueUnsetIsNone) {
  testing::ScopedEnv env;
  env.set("TAVRO_TEST_VAR", "");
  EXPECT_EQ(env_var("TAVRO_TEST_VAR"), "");
  env.unset("TAVRO_TEST_VAR");
  EXPECT_EQ(env_var("TAVRO_TEST_VAR"), std::nullopt);
}

}  // namespace
}  // namespace tavro::os
