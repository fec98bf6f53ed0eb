#include "wg/ipv4_net.h"

#include "base/text.h"

namespace tavro::wg {
namespace {

std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint32_t> decimal_at_most(std::string_view digits, std::uint32_t limit) {
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> parse_dotted_quad(std::string_view text) {
  auto parts = split_at(text, '.');
  if (parts.size() != 4) return std::nullopt;
  std::uint32_t address = 0;
  for (const auto& part : parts) {
    auto octet = decimal_at_most(part, 255);
    if (!octet) return std::nullopt;
    address = (address << 8) | *octet;
  }
  return address;
}

}  // namespace

std::optional<Ipv4Net> parse_ipv4_net(std::string_view text) {
  text = trim(text);
  Ipv4Net net;
  auto slash = text.find('/');
  std::string_view address_text = text;
  if (slash != std::string_view::npos) {
    std::string_view prefix_text = trim(text.substr(slash + 1));
    if (!prefix_text.empty() && prefix_text.front() == '+') prefix_text.remove_prefix(1);
    auto prefix = decimal_at_most(prefix_text, 32);
    if (!prefix) return std::nullopt;
    net.prefix = static_cast<std::uint8_t>(*prefix);
    address_text = trim(text.substr(0, slash));
  }
  auto address = parse_dotted_quad(address_text);
  if (!address) return std::nullopt;
  net.addr = *address;
  return net;
}

}  // namespace tavro::wg
