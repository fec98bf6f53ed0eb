#pragma once

namespace tavro::os {

// Ends the process with code now, as a Windows process ends when main returns: the other
// threads stop wherever they are. exit() would run the libraries' finalizers while those
// threads still run (libXext's freed its lock under a session thread that was closing its
// display at its end). Buffered standard streams are written out first; a sanitizer build
// checks for leaks as exit() would have.
[[noreturn]] void end_process(int code);

}  // namespace tavro::os
