#include "net/session_thread.h"

#include <memory>
#include <tuple>

#include "base/crash.h"
#include "base/thread.h"
#include "net/session_loop.h"
#include "net/udp_socket.h"

namespace tavro::net {
namespace {

void tunnel_thread_main(Receiver<NetCommand> commands, std::optional<relay::RelayLink> link,
                        identity::Identity identity, SessionShared shared, RepaintCallback repaint, Ipv4 bind_to) {
  std::unique_ptr<DatagramSocket> socket = bind_udp_socket(bind_to);
  if (!socket) {
    shared->with([](SessionState& state) {
      state.status = {SessionStatus::Failed{"Could not open a UDP port for the tunnel"}};
    });
    return;
  }
  std::optional<std::uint16_t> port = socket->local_port();
  shared->with([port](SessionState& state) { state.local_port = port; });
  run_net_loop(new_net_state(std::move(identity), std::move(socket), std::move(shared), std::move(commands),
                             std::move(link), std::move(repaint)));
}

}  // namespace

std::pair<NetCommandSender, SessionShared> spawn_tunnel_thread(identity::Identity identity, std::string password,
                                                               std::optional<relay::RelayLink> link,
                                                               RepaintCallback repaint) {
  SessionShared shared = make_session_shared(std::move(password));
  auto [sender, receiver] = make_channel<NetCommand>();
  // The thread body owns everything it is handed; std::function needs a copyable callable.
  auto owned = std::make_shared<std::tuple<Receiver<NetCommand>, std::optional<relay::RelayLink>, identity::Identity>>(
      std::move(receiver), std::move(link), std::move(identity));
  auto started = spawn_detached_thread("tunnel", [owned, shared, repaint = std::move(repaint)]() mutable {
    auto& [commands, relay_link, own_identity] = *owned;
    tunnel_thread_main(std::move(commands), std::move(relay_link), std::move(own_identity), shared, std::move(repaint),
                       0);
  });
  if (!started) fail_invariant("tunnel thread");
  return {std::move(sender), std::move(shared)};
}

}  // namespace tavro::net
