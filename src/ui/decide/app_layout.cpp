#include "ui/decide/app_layout.h"

#include <algorithm>

#include "identity/id.h"
#include "relay/constants.h"
#include "wg/ipv4_net.h"

namespace tavro::ui {

Layout layout_for(const net::SessionStatus& status) {
  if (status.is<net::SessionStatus::Controlling>()) return Layout::Controlling;
  if (status.is<net::SessionStatus::Controlled>()) return Layout::Controlled;
  return Layout::Home;
}

StatusChange status_change(const net::SessionStatus& last, const net::SessionStatus& now) {
  if (last == now) return {};
  bool controlling_now = now.is<net::SessionStatus::Controlling>();
  return {true, controlling_now, !controlling_now && last.is<net::SessionStatus::Controlling>()};
}

std::optional<std::chrono::milliseconds> layout_repaint_interval(Layout layout) {
  if (layout == Layout::Home) return std::nullopt;
  return std::chrono::milliseconds(500);
}

float chat_panel_width(float wanted, float area_width) {
  return std::max(kChatPanelMinWidth, std::min(wanted, area_width - kCentralPanelMinWidth));
}

float chat_heading_drop(const std::optional<ScreenRect>& remote_bar, float panel_left, float panel_right,
                        float content_top) {
  if (!remote_bar || remote_bar->max.x <= panel_left || remote_bar->min.x >= panel_right) return 0.0f;
  return std::max(0.0f, remote_bar->max.y + kBelowBarGap - content_top);
}

std::string partner_id_text(std::optional<std::uint32_t> partner_id) {
  return partner_id ? identity::format_id(*partner_id) : std::string();
}

std::string session_bar_title(const std::string& partner_text) {
  return partner_text + " is connected to this computer";
}

std::string relay_suffix(const std::optional<net::SocketAddress>& partner_addr) {
  static const std::optional<wg::Ipv4Net> network = wg::parse_ipv4_net(relay::kRelayNetworkText);
  if (!partner_addr || !network) return {};
  std::optional<net::Ipv4> address = partner_addr->ip.ipv4();
  if (!address || !network->contains(*address)) return {};
  return " · via internet relay";
}

}  // namespace tavro::ui
