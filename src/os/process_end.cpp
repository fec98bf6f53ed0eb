#include "os/process_end.h"

#include <unistd.h>

#include <cstdio>

// Defined only in a build with the leak sanitizer.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace tavro::os {

void end_process(int code) {
  std::fflush(nullptr);
  if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
  ::_exit(code);
}

}  // namespace tavro::os
