#include "net/typed_address.h"

#include <gtest/gtest.h>

namespace tavro::net {
namespace {

TEST(TypedAddressText, HostAndDecimalPort) {
  const std::vector<std::pair<std::string, std::optional<HostPort>>> table = {
      {"pc-b.example", HostPort{"pc-b.example", 51820}},
      {"10.1.0.2:51821", HostPort{"10.1.0.2", 51821}},
      {"host:1", HostPort{"host", 1}},
      {"host:65535", HostPort{"host", 65535}},
      {"host:00080", HostPort{"host", 80}},
      {"fe80::1", HostPort{"fe80:", 1}},  // the last colon splits; the resolver finds no such host
      {"127.0.0.1:70000", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:99999999999999999999999", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:http", std::nullopt},
      {"host:+5", std::nullopt},
      {"host:-5", std::nullopt},
      {"host: 5", std::nullopt},
      {"host:5 ", std::nullopt},
      {"host:0x10", std::nullopt},
      {"host:5a", std::nullopt},
      {":51820", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [typed, expected] : table) EXPECT_EQ(parse_typed_address(typed), expected) << typed;
}

// Numeric hosts resolve without asking any name server.
TEST(TypedAddressText, ResolvesNumericHostsToIpv4Only) {
  EXPECT_EQ(resolve_ipv4({"127.0.0.1", 5}), SocketAddress::v4(ipv4_of(127, 0, 0, 1), 5));
  EXPECT_EQ(resolve_ipv4({"10.1.2.3", 65535}), SocketAddress::v4(ipv4_of(10, 1, 2, 3), 65535));
  EXPECT_FALSE(resolve_ipv4({"::1", 5}));
}

}  // namespace
}  // namespace tavro::net
