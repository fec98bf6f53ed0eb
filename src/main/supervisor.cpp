#include "main/supervisor.h"

namespace tavro {
namespace {

constexpr const char* kNeedsAdminText =
    "TAVRO needs administrator rights to give remote support.\n\nPlease open TAVRO again and click Yes when Windows "
    "asks.";

std::string joined(const ArgumentList& arguments, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += separator;
    text += arguments[i];
  }
  return text;
}

std::string stopped_unexpectedly_text(const std::string& reason, const std::filesystem::path& log_file) {
  return "TAVRO stopped unexpectedly (" + reason + ").\n\nDetails were saved to " + log_file.string();
}

std::string no_window_text(const std::vector<std::string>& failures, const std::filesystem::path& log_file) {
  return "TAVRO could not open its window on this PC.\n\n" + joined(failures, "\n") +
         "\n\nUpdating the graphics driver usually fixes this. Details were saved to " + log_file.string();
}

}  // namespace

std::filesystem::path ready_file_path(const std::filesystem::path& folder, std::uint32_t process_id,
                                      Renderer renderer) {
  return folder / ("TAVRO-ready-" + std::to_string(process_id) + "-" + std::string(short_name(renderer)));
}

int run_supervisor(const ArgumentList& arguments, SupervisorHost& host) {
  host.rotate_log();
  host.log("TAVRO " TAVRO_VERSION " starting: " + joined(arguments, " "));

  if (!host.is_admin() && !has_screenshot_switch(arguments)) {
    host.log("not admin: asking Windows for admin rights");
    std::vector<std::string> after_program(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (auto refusal = host.relaunch_as_admin(after_program)) {
      host.log(refusal->text);
      // Without a prompt the user had nothing to say yes to: the box says why.
      host.show_error(refusal->prompt_not_shown ? kNeedsAdminText + std::string("\n\n") + refusal->text
                                                : std::string(kNeedsAdminText));
    }
    return 0;
  }

  auto program = host.own_path();
  if (!program) {
    host.show_error("TAVRO could not find its own file: " + program.error());
    return 0;
  }

  std::vector<std::string> failures;
  for (Renderer renderer : kRenderersInOrder) {
    std::filesystem::path ready_file = host.ready_file(renderer);
    host.delete_file(ready_file);
    ChildOutcome outcome = host.run_window_child(*program, window_process_arguments(arguments, renderer), ready_file);
    bool window_shown = host.delete_file(ready_file);

    if (const auto* code = std::get_if<os::ExitCode>(&outcome); code != nullptr && *code == 0) return 0;

    std::string reason = exit_reason_text(outcome);
    host.log(std::string(long_name(renderer)) + " stopped: " + reason);
    if (window_shown) {
      host.show_error(stopped_unexpectedly_text(reason, host.log_path()));
      return 1;
    }
    failures.push_back("\u2022 " + std::string(long_name(renderer)) + ": " + reason);
  }
  host.show_error(no_window_text(failures, host.log_path()));
  return 1;
}

}  // namespace tavro
