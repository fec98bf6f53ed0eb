#pragma once
// How a failed check shows a session status: its state and text, not the record's bytes.
#include <ostream>
#include <type_traits>
#include <variant>

#include "net/session_shared.h"

namespace tavro::net {

inline void PrintTo(const SessionStatus& status, std::ostream* out) {
  std::visit(
      [out](const auto& state) {
        using T = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<T, SessionStatus::Idle>) {
          *out << "Idle";
          if (state.reason) *out << " (" << *state.reason << ")";
        } else if constexpr (std::is_same_v<T, SessionStatus::Searching>) {
          *out << "Searching";
        } else if constexpr (std::is_same_v<T, SessionStatus::Handshaking>) {
          *out << "Handshaking";
        } else if constexpr (std::is_same_v<T, SessionStatus::Controlling>) {
          *out << "Controlling";
        } else if constexpr (std::is_same_v<T, SessionStatus::Controlled>) {
          *out << "Controlled";
        } else {
          *out << "Failed (" << state.text << ")";
        }
      },
      status.state);
}

}  // namespace tavro::net
