#pragma once

namespace tavro::os {

// Ends the process at once with SIGABRT and its default action: no unwinding, no handlers,
// no core file. The supervisor reads it as the fail-fast status 0xC0000409.
[[noreturn]] void fail_fast();

}  // namespace tavro::os
