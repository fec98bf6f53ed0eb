#include "ui/being_controlled.h"

#include "ui/palette.h"
#include "ui/theme.h"

namespace tavro::ui {

void being_controlled_screen(const std::string&, const std::optional<net::NetCommandSender>&) {}

void chat_side_panel(PanelArea& area, App&, GuiContext&) {
  auto chat = right_panel(area, "chat", kChatPanelWidth, {rgb(palette::kWhite), rgb(palette::kBorder), {10, 10}});
}

}  // namespace tavro::ui
