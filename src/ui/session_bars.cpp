#include "ui/session_bars.h"

#include <imgui.h>

#include "ui/palette.h"
#include "ui/widgets.h"

namespace tavro::ui {

void remote_bar_row(const RemoteBarItems& items, const std::optional<net::NetCommandSender>&, bool&, bool&, bool&,
                    GuiContext&) {
  label(items.partner_text, font(FontFace::Strong, 14), palette::kWhite);
}

float session_bar_height() { return ImGui::GetFrameHeight(); }

void session_bar_traffic(const SessionBarItems& items, const std::optional<net::NetCommandSender>&) {
  label(items.title + items.relay_suffix, font(FontFace::Strong, 14), palette::kWhite);
}

}  // namespace tavro::ui
