#pragma once
// A record shared between threads behind one mutex. An exception that leaves a
// critical section poisons the record: every later access is an invariant failure.
#include <memory>
#include <mutex>
#include <source_location>
#include <utility>

#include "base/crash.h"

namespace tavro {

template <class T>
class SharedRecord {
 public:
  template <class... Args>
  explicit SharedRecord(Args&&... args) : value_(std::forward<Args>(args)...) {}

  // Runs fn with the value under the lock and returns what fn returns.
  template <class Fn>
  decltype(auto) with(Fn&& fn, std::source_location where = std::source_location::current()) {
    std::lock_guard lock(mutex_);
    if (poisoned_) fail_invariant("poisoned lock", where);
    try {
      return std::forward<Fn>(fn)(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  // A copy of the value taken under the lock.
  T snapshot(std::source_location where = std::source_location::current()) {
    return with([](const T& value) { return value; }, where);
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

template <class T>
using Shared = std::shared_ptr<SharedRecord<T>>;

template <class T, class... Args>
Shared<T> make_shared_record(Args&&... args) {
  return std::make_shared<SharedRecord<T>>(std::forward<Args>(args)...);
}

}  // namespace tavro
