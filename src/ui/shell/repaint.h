#pragma once
// Wake-ups of the GUI loop from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/clock.h"

namespace tavro::ui {

// The loop's wake-up: one SDL user event, posted at most once until the loop takes it.
class WakeUp {
 public:
  explicit WakeUp(std::uint32_t event_type) : event_type_(event_type) {}

  void wake();
  // Called by the loop when it takes the event, so the next wake() posts again.
  void taken() { pending_.store(false); }
  // After this, wake() does nothing (the event queue is about to go away).
  void close();
  std::uint32_t event_type() const { return event_type_; }

 private:
  std::uint32_t event_type_;
  std::mutex mutex_;
  bool open_ = true;
  std::atomic<bool> pending_{false};
};

RepaintCallback make_repaint_callback(std::shared_ptr<WakeUp> wake_up);

}  // namespace tavro::ui
