#pragma once
// An IPv4 network as written, and whether an address lies in it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::wg {

struct Ipv4Net {
  std::uint32_t addr = 0;  // host order, not masked to the prefix
  std::uint8_t prefix = 32;

  bool contains(std::uint32_t address) const { return prefix == 0 || ((address ^ addr) >> (32 - prefix)) == 0; }
  friend bool operator==(const Ipv4Net&, const Ipv4Net&) = default;
};

// "a.b.c.d", optionally "/" and a prefix of 0 to 32 (a leading "+" allowed), white space
// allowed around both parts.
std::optional<Ipv4Net> parse_ipv4_net(std::string_view text);

// A dotted-quad address alone.
std::optional<std::uint32_t> parse_ipv4_address(std::string_view text);

// Dotted decimal of an address in host order.
std::string format_ipv4(std::uint32_t address);

// A decimal number with an optional leading "+" and nothing else, at most the limit.
std::optional<std::uint32_t> parse_unsigned_at_most(std::string_view text, std::uint32_t limit);

}  // namespace tavro::wg
