#pragma once
// The partner's picture while this PC controls it, and the input it forwards.
#include "ui/decide/screen_rect.h"
#include "ui/shell/gui_context.h"

namespace tavro::ui {

struct App;

// "Waiting for your partner's screen…", centred in the panel.
void waiting_for_screen(const ScreenRect& panel);

// The content of the central panel while controlling: the picture, and this frame's input
// sent to the partner.
void remote_view(App& app, GuiContext& context);

}  // namespace tavro::ui
