#include "wg/ipv4_net.h"

#include "base/text.h"
#include "base/white_space.h"

namespace tavro::wg {
namespace {

constexpr std::size_t kMaxOctetDigits = 3;
constexpr std::uint32_t kMaxOctet = 255;
constexpr std::uint32_t kMaxPrefix = 32;

std::optional<std::uint32_t> decimal_at_most(std::string_view digits, std::uint32_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> parse_unsigned_at_most(std::string_view text, std::uint32_t limit) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return decimal_at_most(text, limit);
}

std::optional<std::uint32_t> parse_ipv4_address(std::string_view text) {
  auto parts = split_at(text, '.');
  if (parts.size() != 4) return std::nullopt;
  std::uint32_t address = 0;
  for (const auto& part : parts) {
    if (part.size() > kMaxOctetDigits) return std::nullopt;
    auto octet = decimal_at_most(part, kMaxOctet);
    if (!octet) return std::nullopt;
    address = (address << 8) | *octet;
  }
  return address;
}

std::optional<Ipv4Net> parse_ipv4_net(std::string_view text) {
  text = trim_white_space(text);
  Ipv4Net net;
  std::string_view address_text = text;
  if (auto slash = text.find('/'); slash != std::string_view::npos) {
    auto prefix = parse_unsigned_at_most(trim_white_space(text.substr(slash + 1)), kMaxPrefix);
    if (!prefix) return std::nullopt;
    net.prefix = static_cast<std::uint8_t>(*prefix);
    address_text = trim_white_space(text.substr(0, slash));
  }
  auto address = parse_ipv4_address(address_text);
  if (!address) return std::nullopt;
  net.addr = *address;
  return net;
}

std::string format_ipv4(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace tavro::wg
