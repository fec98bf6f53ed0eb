#pragma once
#include <expected>
#include <functional>
#include <source_location>
#include <string>
#include <system_error>
#include <thread>

namespace tavro {

// Starts a thread under a short name (empty: unnamed). An invariant failure or any other
// escaping exception ends only that thread, after the crash hook has reported it.
std::thread spawn_thread(std::string name, std::function<void()> body,
                         std::source_location where = std::source_location::current());

// spawn_thread for a thread nobody joins: it runs on alone until its body returns. The system's
// reason when no thread could be started; what to do then is the caller's.
[[nodiscard]] std::expected<void, std::error_code> spawn_detached_thread(
    std::string name, std::function<void()> body, std::source_location where = std::source_location::current());

// The name given to spawn_thread, "main" on the main thread, "<unnamed>" otherwise.
std::string current_thread_name();

// Runs body as spawn_thread's threads do; for the main thread of a mode.
void run_guarded(const std::function<void()>& body, std::source_location where);

}  // namespace tavro
