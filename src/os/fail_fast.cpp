#include "os/fail_fast.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>

namespace tavro::os {

void fail_fast() {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  signal(SIGABRT, SIG_DFL);
  sigset_t abort_only;
  sigemptyset(&abort_only);
  sigaddset(&abort_only, SIGABRT);
  sigprocmask(SIG_UNBLOCK, &abort_only, nullptr);
  std::abort();
}

}  // namespace tavro::os
