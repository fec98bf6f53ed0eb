#pragma once
// The controlled side's screen stream: one thread per confirmed incoming session.
#include <memory>

#include "net/session.h"

namespace tavro::net {

// Runs until the stop flag is set.
void screen_sender_thread(StopFlag stop, std::shared_ptr<SessionSender> sender);

// Starts screen_sender_thread on an unnamed thread that is not joined.
void start_screen_sender(StopFlag stop, std::shared_ptr<SessionSender> sender);

}  // namespace tavro::net
