#include "net/screen_sender.h"

#include <chrono>
#include <thread>

#include "base/thread.h"

namespace tavro::net {

// Pictures arrive with screen streaming; until then the thread only waits for its stop flag.
void screen_sender_thread(StopFlag stop, std::shared_ptr<SessionSender>) {
  while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void start_screen_sender(StopFlag stop, std::shared_ptr<SessionSender> sender) {
  spawn_thread("", [stop = std::move(stop), sender = std::move(sender)] { screen_sender_thread(stop, sender); })
      .detach();
}

}  // namespace tavro::net
