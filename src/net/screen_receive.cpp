#include "net/screen_receive.h"

namespace tavro::net {

// Reassembly and decoding arrive with screen streaming; until then chunks are dropped here.
void receive_screen_chunk(NetState&, Session&, crypto::ByteView) {}

}  // namespace tavro::net
