#pragma once
// The status bar of the home layout: the session's status line and the relay indicator.
#include "relay/relay_status.h"
#include "ui/decide/status_texts.h"

namespace tavro::ui {

// The content height of the status bar's row.
float status_bar_row_height();

void status_bar_body(const ColouredText& status_line, const relay::RelayStatus& relay, bool& relay_window_open);

// The relay indicator's text (relay_status_dot) at that x of the row; a click opens the
// internet relay window.
void relay_status_indicator(const ColouredText& indicator, float left, bool& relay_window_open);

}  // namespace tavro::ui
