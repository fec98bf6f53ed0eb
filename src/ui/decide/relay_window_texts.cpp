#include "ui/decide/relay_window_texts.h"

#include "base/white_space.h"
#include "identity/id.h"
#include "ui/decide/overloaded.h"
#include "ui/decide/palette.h"
#include "ui/decide/session_texts.h"

namespace tavro::ui {
namespace {

std::uint64_t whole_seconds_since(Instant then, Instant now) {
  if (then >= now) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now - then).count());
}

}  // namespace

ColouredText relay_state_line(const relay::RelayState& state) {
  using R = relay::RelayState;
  return std::visit(Overloaded{
                        [](const R::NotJoined&) {
                          return ColouredText{"Off: this PC isn't on the relay", palette::kCaption};
                        },
                        [](const R::Joining&) {
                          return ColouredText{"Joining the relay…", palette::kOrange};
                        },
                        [](const R::Connecting&) {
                          return ColouredText{"Waiting for the relay hub to answer…", palette::kOrange};
                        },
                        [](const R::Online&) {
                          return ColouredText{"Connected to the relay", palette::kGreen};
                        },
                        [](const R::Retrying& retrying) {
                          return ColouredText{retrying.text, palette::kOrange};
                        },
                        [](const R::Failed& failed) {
                          return ColouredText{failed.text, palette::kRed};
                        },
                    },
                    state.state);
}

std::vector<std::pair<std::string, std::string>> relay_grid_rows(std::optional<std::uint32_t> partner_id, bool imported,
                                                                 const std::optional<wg::WireGuardStatus>& stats,
                                                                 Instant now) {
  std::string id_text = partner_id ? identity::format_id(*partner_id)
                        : imported ? "imported settings"
                                   : "not joined yet";
  std::vector<std::pair<std::string, std::string>> rows{{"Partner ID", id_text}};
  if (!stats) return rows;
  rows.emplace_back("Last handshake", stats->last_handshake
                                          ? std::to_string(whole_seconds_since(*stats->last_handshake, now)) + " s ago"
                                          : "none yet (" + std::to_string(stats->tries) + " tries)");
  bool ping_fresh = stats->ping_ms && stats->last_pong &&
                    whole_seconds_since(*stats->last_pong, now) < static_cast<std::uint64_t>(kPingShownWithin.count());
  rows.emplace_back("Ping to hub", ping_fresh ? std::to_string(*stats->ping_ms) + " ms" : "–");
  rows.emplace_back("Traffic", "↓ " + format_bytes(stats->rx_bytes) + "  ↑ " + format_bytes(stats->tx_bytes));
  return rows;
}

std::string_view relay_first_button(const relay::RelayStatus& status) {
  if (!status.partner_id && status.state.is<relay::RelayState::NotJoined>()) return "Join the relay";
  return "Reconnect";
}

bool import_enabled(std::string_view wg_quick_input) { return !trim_white_space(wg_quick_input).empty(); }

}  // namespace tavro::ui
