#include "net/screen_receive.h"

#include "net/frame_reassembly.h"
#include "net/inner_messages.h"
#include "net/jpeg_codec.h"
#include "net/net_state.h"
#include "net/session.h"

namespace tavro::net {

void receive_screen_chunk(NetState& state, Session& session, crypto::ByteView message) {
  auto chunk = parse_screen_chunk(message);
  if (!chunk) return;
  auto jpeg = reassemble_screen_chunk(session.pending_frames, session.last_frame, *chunk);
  if (!jpeg) return;
  // Decoded before the lock is taken; a picture that does not decode is dropped silently.
  std::optional<RemoteFrame> frame = decode_jpeg_rgba(*jpeg, std::move(session.spare_rgba));
  if (!frame) return;
  state.shared->with([&](SessionState& shared) {
    // The next picture goes into the bytes of one shown already, or of one never taken.
    session.spare_rgba = std::move(shared.spare_rgba);
    shared.spare_rgba = {};
    if (shared.frame && session.spare_rgba.empty()) session.spare_rgba = std::move(shared.frame->rgba);
    shared.frame = std::move(*frame);
    ++shared.frame_seq;
  });
  state.repaint();
}

}  // namespace tavro::net
