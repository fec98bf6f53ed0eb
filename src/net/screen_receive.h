#pragma once
// The controlling side's half of the screen stream: screen chunks into pictures.
#include "crypto/bytes.h"

namespace tavro::net {

struct NetState;
struct Session;

// One ScreenChunk of an outgoing session (this PC controls the partner).
void receive_screen_chunk(NetState& state, Session& session, crypto::ByteView message);

}  // namespace tavro::net
