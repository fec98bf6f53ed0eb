#include "base/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <optional>

#include "base/crash.h"

namespace tavro {
namespace {

thread_local std::optional<std::string> thread_name;

}  // namespace

std::string current_thread_name() {
  if (thread_name) return thread_name->empty() ? "<unnamed>" : *thread_name;
  return ::gettid() == ::getpid() ? "main" : "<unnamed>";
}

void run_guarded(const std::function<void()>& body, std::source_location where) {
  try {
    body();
  } catch (const InvariantFailure&) {
    // Already reported where it happened.
  } catch (const std::exception& error) {
    report_failure({where, std::string(error.what())});
  } catch (...) {
    report_failure({where, std::nullopt});
  }
}

std::thread spawn_thread(std::string name, std::function<void()> body, std::source_location where) {
  return std::thread([name = std::move(name), body = std::move(body), where] {
    thread_name = name;
    // The system keeps at most 15 bytes of a thread name.
    if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    run_guarded(body, where);
  });
}

std::expected<void, std::error_code> spawn_detached_thread(std::string name, std::function<void()> body,
                                                           std::source_location where) {
  try {
    spawn_thread(std::move(name), std::move(body), where).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(error.code());
  }
  return {};
}

}  // namespace tavro
