#pragma once
// One partner session and its send half, which the screen sender thread shares.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "crypto/noise_transport.h"
#include "net/address.h"
#include "net/frame_reassembly.h"
#include "net/input_copies.h"
#include "net/replay_window.h"
#include "net/send_path.h"
#include "net/session_shared.h"
#include "net/session_transport.h"

namespace tavro::net {

// Everything a thread needs to send inner messages of one session. Safe to share: the
// transport seals under its own lock (counter included), the peer has its own lock.
class SessionSender {
 public:
  SessionSender(SendPath path, const crypto::NoiseTransport& transport, std::uint32_t remote_index,
                const SocketAddress& peer)
      : path_(std::move(path)), transport_(transport, remote_index), peer_(peer) {}

  const SendPath& path() const { return path_; }
  SessionTransport& transport() { return transport_; }
  std::uint64_t sent_bytes() const { return sent_bytes_.load(); }
  void add_sent_bytes(std::uint64_t bytes) { sent_bytes_ += bytes; }

  SocketAddress peer() const {
    std::lock_guard lock(peer_mutex_);
    return peer_;
  }
  void set_peer(const SocketAddress& peer) {
    std::lock_guard lock(peer_mutex_);
    peer_ = peer;
  }

 private:
  SendPath path_;
  SessionTransport transport_;
  std::atomic<std::uint64_t> sent_bytes_{0};
  mutable std::mutex peer_mutex_;
  SocketAddress peer_;
};

// Encrypts one inner message and sends it to the session's peer; a failure sends and counts
// nothing. Callable from any thread.
void send_transport(SessionSender& sender, crypto::ByteView message);

// The same for several messages at once: sealed in one pass under consecutive counters and
// handed to the network together (a burst of screen chunks).
void send_transport_batch(SessionSender& sender, std::span<const crypto::ByteView> messages);

struct UnackedChat {
  crypto::Bytes bytes;  // the whole ChatMessage as sent
  std::uint32_t id = 0;
  Instant last_sent;
};

using StopFlag = std::shared_ptr<std::atomic<bool>>;

struct Session {
  std::uint32_t local_index = 0;
  bool incoming = false;
  bool confirmed = false;
  std::uint32_t display_id = 0;
  Instant started;
  Instant last_received;
  Instant last_sent;
  ReplayWindow replay;
  std::shared_ptr<SessionSender> sender;
  PendingFrames pending_frames;          // screen frames under reassembly (outgoing sessions)
  std::uint32_t last_frame = 0;          // last completely reassembled frame
  std::vector<std::uint8_t> spare_rgba;  // a shown picture's bytes, to decode the next one into
  std::uint32_t chat_seq = 0;
  std::deque<UnackedChat> unacked_chats;
  std::set<std::uint32_t> seen_chat_ids;
  std::deque<std::uint32_t> seen_chat_order;  // oldest first, to keep seen_chat_ids bounded
  std::optional<StopFlag> sender_stop;
  // The HandshakeInit that opened an incoming session, byte for byte: a copy the network
  // duplicated, or the supporter sent again for a lost answer, is no new attempt. Such a copy
  // gets the same HandshakeResponse again.
  crypto::Bytes opening_init;
  crypto::Bytes opening_response;
  // Outgoing sessions: the copies of this PC's key and button events.
  InputCopies input_copies;
  // Incoming sessions: the counter of the packet whose input was applied last; input from an
  // older packet came late and is dropped.
  std::optional<std::uint64_t> last_input_counter;
};

struct NewSession {
  bool incoming = false;
  crypto::NoiseTransport transport;
  std::uint32_t local_index = 0;
  std::uint32_t remote_index = 0;
  SocketAddress peer;
  std::uint32_t display_id = 0;
};

// A session started now, unconfirmed, with its own copy of the send path.
Session new_session(const SendPath& path, Instant now, const NewSession& setup);

void remove_pending_by_id(Session& session, std::uint32_t id);

// Remembers a partner chat ID; false when it was seen before.
bool note_seen_chat(Session& session, std::uint32_t id);

// Remembers a sent chat until its acknowledgement.
void add_unacked_chat(Session& session, UnackedChat chat);

}  // namespace tavro::net
