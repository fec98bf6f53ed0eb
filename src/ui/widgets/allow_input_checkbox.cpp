#include "ui/widgets/allow_input_checkbox.h"

#include <imgui.h>

namespace tavro::ui {

void allow_input_checkbox(const char* label, const net::SessionShared& session) {
  bool allow = session->with([](const net::SessionState& state) { return state.allow_input; });
  if (ImGui::Checkbox(label, &allow)) session->with([allow](net::SessionState& state) { state.allow_input = allow; });
}

}  // namespace tavro::ui
