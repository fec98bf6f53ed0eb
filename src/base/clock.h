#pragma once
// The time points every thread's loop reads, and how a thread asks the window for a frame.
#include <chrono>
#include <functional>

namespace tavro {

// Read from the monotonic clock, or from a test's manual one.
using Instant = std::chrono::steady_clock::time_point;

// Asks the GUI for a new frame as soon as possible; safe to call from any thread, also after the
// window has closed (then it does nothing).
using RepaintCallback = std::function<void()>;

}  // namespace tavro
