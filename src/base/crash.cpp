#include "base/crash.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "base/log.h"
#include "base/thread.h"

namespace tavro {
namespace {

void default_report(const FailureReport& report) {
  std::string text = "thread '" + current_thread_name() + "' failed at " + describe_failure(report) + "\n";
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

std::mutex& hook_mutex() {
  static std::mutex mutex;
  return mutex;
}

CrashHook& installed_hook() {
  static CrashHook hook = default_report;
  return hook;
}

CrashHook& hook_before_crash_hook() {
  static CrashHook previous = default_report;
  return previous;
}

}  // namespace

CrashHook set_crash_hook(CrashHook hook) {
  std::lock_guard lock(hook_mutex());
  return std::exchange(installed_hook(), hook ? std::move(hook) : CrashHook(default_report));
}

void report_failure(const FailureReport& report) {
  CrashHook hook;
  {
    std::lock_guard lock(hook_mutex());
    hook = installed_hook();
  }
  hook(report);
}

std::string describe_failure(const FailureReport& report) {
  std::string text = std::string(report.location.file_name()) + ":" + std::to_string(report.location.line()) + ":" +
                     std::to_string(report.location.column());
  if (report.text) text += "\n" + *report.text;
  return text;
}

void crash_hook(const FailureReport& report) {
  log_line("crash: " + describe_failure(report));
  hook_before_crash_hook()(report);
}

void install_crash_hook() {
  CrashHook previous = set_crash_hook(crash_hook);
  // Installing twice must not make the hook its own predecessor.
  auto* installed_before = previous.target<void (*)(const FailureReport&)>();
  if (installed_before == nullptr || *installed_before != &crash_hook) hook_before_crash_hook() = std::move(previous);
}

void fail_invariant(std::string text, std::source_location where) {
  report_failure({where, text});
  throw InvariantFailure(std::move(text));
}

void fail_invariant_without_text(std::source_location where) {
  report_failure({where, std::nullopt});
  throw InvariantFailure(std::nullopt);
}

}  // namespace tavro
