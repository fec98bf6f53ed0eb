#pragma once
// The relay client's published state, shared with the UI under one mutex.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/shared.h"
#include "wg/engine.h"

namespace tavro::relay {

struct RelayState {
  struct NotJoined {
    friend bool operator==(const NotJoined&, const NotJoined&) = default;
  };
  struct Joining {
    friend bool operator==(const Joining&, const Joining&) = default;
  };
  struct Connecting {
    friend bool operator==(const Connecting&, const Connecting&) = default;
  };
  struct Online {
    friend bool operator==(const Online&, const Online&) = default;
  };
  struct Retrying {
    std::string text;
    friend bool operator==(const Retrying&, const Retrying&) = default;
  };
  struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  std::variant<NotJoined, Joining, Connecting, Online, Retrying, Failed> state;
  friend bool operator==(const RelayState&, const RelayState&) = default;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(state);
  }
};

struct RelayStatus {
  RelayState state;
  std::optional<std::string> endpoint;    // as configured
  std::optional<std::string> public_key;  // base64 with padding
  std::optional<std::string> notice;
  std::optional<std::uint32_t> partner_id;                  // present exactly while a relay identity is held
  std::optional<Shared<wg::WireGuardStatus>> tunnel_stats;  // while a tunnel runs
  std::optional<std::uint32_t> address;                     // IPv4, host order
  bool imported = false;
};

using SharedRelayStatus = Shared<RelayStatus>;

// Not joined, every optional field absent.
inline SharedRelayStatus make_relay_status() { return make_shared_record<RelayStatus>(); }

// A copy taken under the lock; the tunnel's status record stays shared.
inline RelayStatus relay_status_snapshot(const SharedRelayStatus& status) { return status->snapshot(); }

// A copy of the tunnel's status when the copy holds one.
inline std::optional<wg::WireGuardStatus> tunnel_stats_snapshot(const RelayStatus& status) {
  if (!status.tunnel_stats || !*status.tunnel_stats) return std::nullopt;
  return (*status.tunnel_stats)->snapshot();
}

}  // namespace tavro::relay
