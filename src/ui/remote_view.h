#pragma once
// The partner's picture while this PC controls it, and the input it forwards.
#include "ui/gui_context.h"

namespace tavro::ui {

struct App;

// The content of the central panel while controlling.
void remote_view(App& app, GuiContext& context);

}  // namespace tavro::ui
