#include "ui/decide/status_texts.h"

#include "ui/decide/overloaded.h"
#include "ui/decide/palette.h"

namespace tavro::ui {

std::optional<ColouredText> status_line(const net::SessionStatus& status) {
  using S = net::SessionStatus;
  return std::visit(Overloaded{
                        [](const S::Idle& idle) -> std::optional<ColouredText> {
                          if (!idle.reason) return ColouredText{"Ready to connect", palette::kGreen};
                          return ColouredText{"Ready to connect · " + *idle.reason, palette::kGreen};
                        },
                        [](const S::Searching&) -> std::optional<ColouredText> {
                          return ColouredText{"Looking for your partner…", palette::kOrange};
                        },
                        [](const S::Handshaking&) -> std::optional<ColouredText> {
                          return ColouredText{"Partner found · opening the encrypted tunnel…", palette::kOrange};
                        },
                        [](const S::Failed& failed) -> std::optional<ColouredText> {
                          return ColouredText{failed.text, palette::kRed};
                        },
                        [](const S::Controlling&) -> std::optional<ColouredText> { return std::nullopt; },
                        [](const S::Controlled&) -> std::optional<ColouredText> { return std::nullopt; },
                    },
                    status.state);
}

ColouredText relay_status_dot(const relay::RelayStatus& status) {
  using R = relay::RelayState;
  const ColouredText off{"○ Relay off", palette::kCaption};
  return std::visit(Overloaded{
                        [&](const R::NotJoined&) { return off; },
                        [](const R::Joining&) {
                          return ColouredText{"● Joining the relay…", palette::kOrange};
                        },
                        [](const R::Connecting&) {
                          return ColouredText{"● Relay connecting…", palette::kOrange};
                        },
                        [&](const R::Online&) {
                          return status.address ? ColouredText{"● Online", palette::kGreen} : off;
                        },
                        [](const R::Retrying&) {
                          return ColouredText{"● Relay retrying…", palette::kOrange};
                        },
                        [](const R::Failed&) {
                          return ColouredText{"● Relay problem", palette::kRed};
                        },
                    },
                    status.state.state);
}

}  // namespace tavro::ui
