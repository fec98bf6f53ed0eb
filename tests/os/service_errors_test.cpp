#include <gtest/gtest.h>

#include <cerrno>

#include "os/service_manager.h"

namespace tavro::os {
namespace {

// The helper's texts show these numbers, so they are the ones Windows gives.
TEST(RegistryErrors, TheNumbersThatTheTextsShow) {
  struct Case {
    ServiceError error;
    ServiceError number;
  };
  const Case cases[] = {
      {kErrorFileNotFound, 2},
      {kErrorAccessDenied, 5},
      {kErrorGenFailure, 31},
      {kErrorInvalidParameter, 87},
      {kErrorBadExeFormat, 193},
      {kErrorServiceRequestTimeout, 1053},
      {kErrorServiceAlreadyRunning, 1056},
      {kErrorServiceDoesNotExist, 1060},
      {kErrorServiceNotActive, 1062},
      {kErrorFailedServiceControllerConnect, 1063},
      {kErrorServiceExists, 1073},
      {kErrorFileCorrupt, 1392},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, c.number);
}

TEST(RegistryErrors, FromSystemErrors) {
  struct Case {
    int system_error;
    ServiceError registry, start;
  };
  const Case cases[] = {
      {EACCES, kErrorAccessDenied, kErrorAccessDenied},         {EPERM, kErrorAccessDenied, kErrorAccessDenied},
      {EROFS, kErrorAccessDenied, kErrorServiceRequestTimeout}, {ENOENT, kErrorFileNotFound, kErrorFileNotFound},
      {ENOEXEC, kErrorGenFailure, kErrorBadExeFormat},          {EIO, kErrorGenFailure, kErrorServiceRequestTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system_error);
    EXPECT_EQ(service_error_from_errno(c.system_error), c.registry);
    EXPECT_EQ(service_start_error_from_errno(c.system_error), c.start);
  }
}

}  // namespace
}  // namespace tavro::os
