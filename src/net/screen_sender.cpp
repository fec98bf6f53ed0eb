#include "net/screen_sender.h"

#include <system_error>

#include "base/thread.h"
#include "net/screen_sender_loop.h"

namespace tavro::net {

void screen_sender_thread(StopFlag stop, std::shared_ptr<SessionSender> sender) {
  run_screen_sender(*stop, desktop_screen_sender_io([sender](std::span<const crypto::ByteView> messages) {
    send_transport_batch(*sender, messages);
  }));
}

void start_screen_sender(StopFlag stop, std::shared_ptr<SessionSender> sender) {
  auto started = spawn_detached_thread(
      "", [stop = std::move(stop), sender = std::move(sender)] { screen_sender_thread(stop, sender); });
  // Out through the session thread's guard, which reports it.
  if (!started) throw std::system_error(started.error());
}

}  // namespace tavro::net
