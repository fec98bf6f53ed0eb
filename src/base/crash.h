#pragma once
// Internal invariant failures: reported through the process-wide crash hook on the
// thread where they happen, then unwound as InvariantFailure to end that thread.
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>

namespace tavro {

struct FailureReport {
  std::source_location location;
  std::optional<std::string> text;
};

using CrashHook = std::function<void(const FailureReport&)>;

// Replaces the process-wide hook; returns the one it replaces.
CrashHook set_crash_hook(CrashHook hook);

// Runs the installed hook (the default one writes the report to standard error).
void report_failure(const FailureReport& report);

// "file:line:column", then the text on the next line when there is one.
std::string describe_failure(const FailureReport& report);

// The process-wide handler: logs "crash: " and the report, then runs the hook that was
// installed before install_crash_hook put it in place.
void crash_hook(const FailureReport& report);
void install_crash_hook();

class InvariantFailure : public std::exception {
 public:
  explicit InvariantFailure(std::optional<std::string> text) : text_(std::move(text)) {}
  const std::optional<std::string>& text() const { return text_; }
  const char* what() const noexcept override { return text_ ? text_->c_str() : "invariant failure"; }

 private:
  std::optional<std::string> text_;
};

[[noreturn]] void fail_invariant(std::string text, std::source_location where = std::source_location::current());
[[noreturn]] void fail_invariant_without_text(std::source_location where = std::source_location::current());

}  // namespace tavro
