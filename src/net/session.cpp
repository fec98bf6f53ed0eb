#include "net/session.h"

#include <algorithm>

#include "net/constants.h"

namespace tavro::net {

void send_transport(SessionSender& sender, crypto::ByteView message) {
  auto packet = sender.transport().seal_packet(message);
  if (!packet) return;
  if (send_to_partner(sender.path(), *packet, sender.peer())) sender.add_sent_bytes(packet->size());
}

void send_transport_batch(SessionSender& sender, std::span<const crypto::ByteView> messages) {
  SessionTransport::SealedPackets sealed = sender.transport().seal_packets(messages);
  if (sealed.packets.empty()) return;
  sender.add_sent_bytes(send_batch_to_partner(sender.path(), sealed.packets, sender.peer()));
}

Session new_session(const SendPath& path, Instant now, const NewSession& setup) {
  Session session;
  session.local_index = setup.local_index;
  session.incoming = setup.incoming;
  session.display_id = setup.display_id;
  session.started = session.last_received = session.last_sent = now;
  session.sender = std::make_shared<SessionSender>(path.copy(), setup.transport, setup.remote_index, setup.peer);
  return session;
}

void remove_pending_by_id(Session& session, std::uint32_t id) {
  std::erase_if(session.unacked_chats, [id](const UnackedChat& chat) { return chat.id == id; });
}

bool note_seen_chat(Session& session, std::uint32_t id) {
  if (!session.seen_chat_ids.insert(id).second) return false;
  session.seen_chat_order.push_back(id);
  if (session.seen_chat_order.size() > kMaxSeenChatIds) {
    session.seen_chat_ids.erase(session.seen_chat_order.front());
    session.seen_chat_order.pop_front();
  }
  return true;
}

void add_unacked_chat(Session& session, UnackedChat chat) {
  session.unacked_chats.push_back(std::move(chat));
  if (session.unacked_chats.size() > kMaxUnackedChats) session.unacked_chats.pop_front();
}

}  // namespace tavro::net
