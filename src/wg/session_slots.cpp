#include "wg/session_slots.h"

#include <utility>

#include "wg/constants.h"

namespace tavro::wg {

std::optional<Slot> find_session(const SessionSlots& slots, std::uint32_t local_index) {
  if (slots.current && slots.current->local_index == local_index) return Slot::Current;
  if (slots.previous && slots.previous->local_index == local_index) return Slot::Previous;
  if (slots.next && slots.next->local_index == local_index) return Slot::Next;
  return std::nullopt;
}

TunnelSession& session_in(SessionSlots& slots, Slot slot) {
  switch (slot) {
    case Slot::Current: return *slots.current;
    case Slot::Previous: return *slots.previous;
    case Slot::Next: break;
  }
  return *slots.next;
}

void install_initiated(SessionSlots& slots, TunnelSession session) {
  slots.previous = std::move(slots.current);
  slots.current = std::move(session);
}

void install_answered(SessionSlots& slots, TunnelSession session) { slots.next = std::move(session); }

void promote_next(SessionSlots& slots) {
  slots.previous = std::move(slots.current);
  slots.current = std::move(slots.next);
  slots.next.reset();
}

void drop_expired(SessionSlots& slots, Instant now) {
  for (auto* slot : {&slots.current, &slots.previous, &slots.next}) {
    if (*slot && is_expired(**slot, now)) slot->reset();
  }
}

bool is_expired(const TunnelSession& session, Instant now) { return now - session.created > kSessionExpiresAfter; }

bool is_too_old_to_send(const TunnelSession& session, Instant now) {
  return whole_seconds_since(session.created, now) >= kSessionExpiresAfter.count();
}

std::int64_t whole_seconds_since(Instant since, Instant now) {
  return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

}  // namespace tavro::wg
