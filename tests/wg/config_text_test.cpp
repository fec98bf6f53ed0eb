#include <gtest/gtest.h>

#include <string>

#include "crypto/base64.h"
#include "crypto/test_keys.h"
#include "wg/config_text.h"
#include "wg/keys.h"

namespace tavro::wg {
namespace {

using tavro::test::key_filled_with;

const std::string kPrivate = key_to_base64(key_filled_with(0x01).array());
const std::string kPublic = key_to_base64(key_filled_with(0x02).array());
const std::string kPreshared = key_to_base64(key_filled_with(0x03).array());

std::string file(const std::string& interface_lines, const std::string& peer_lines) {
  return "[Interface]\nPrivateKey = " + kPrivate + "\n" + interface_lines + "\n[Peer]\nPublicKey = " + kPublic + "\n" +
         peer_lines;
}

std::string usual_file(const std::string& extra_peer_lines = "") {
  return file("Address = 10.10.4.2/32", "Endpoint = 203.0.113.5:51824\nAllowedIPs = 10.10.0.0/16\n" + extra_peer_lines);
}

std::string error_of(const std::string& text) {
  auto parsed = parse_tunnel_config(text);
  return parsed ? "(parsed)" : parsed.error();
}

TEST(Ipv4NetText, FormsAndContainment) {
  EXPECT_EQ(parse_ipv4_net("10.10.0.0 / 16"), (Ipv4Net{0x0A0A0000, 16}));
  EXPECT_EQ(parse_ipv4_net("10.10.0.1"), (Ipv4Net{0x0A0A0001, 32}));
  EXPECT_EQ(parse_ipv4_net("\u3000 10.10.3.7/+16\u00A0"), (Ipv4Net{0x0A0A0307, 16}));  // Unicode white space
  for (const char* bad : {"10.10.0.0/33", "10.10.0.0/", "10.10.0.0/x", "10.10.0/16", "10.10.0.0/-1", "10.10.0.0/+",
                          "256.1.1.1", "1.2.3.4.5", "fd00::2/64", ""}) {
    EXPECT_FALSE(parse_ipv4_net(bad)) << bad;
  }
  EXPECT_TRUE((Ipv4Net{0x0A0A0307, 16}).contains(0x0A0AC801));  // 10.10.200.1 in 10.10.3.7/16
  EXPECT_FALSE((Ipv4Net{0x0A0A0307, 16}).contains(0x0A0B0001));
  EXPECT_TRUE((Ipv4Net{0, 0}).contains(0xFFFFFFFF));
  EXPECT_TRUE((Ipv4Net{0x0A0A0307, 32}).contains(0x0A0A0307));
  EXPECT_FALSE((Ipv4Net{0x0A0A0307, 32}).contains(0x0A0A0306));
}

TEST(WgKeyText, ExactlyTheCanonicalFortyFourCharacters) {
  crypto::Key32 key = key_filled_with(0xAB);
  std::string text = key_to_base64(key.array());
  ASSERT_EQ(text.size(), 44u);
  EXPECT_EQ(text.back(), '=');
  EXPECT_EQ(parse_wg_key("  " + text + "\n")->array(), key.array());
  std::string unpadded = text.substr(0, 43);
  EXPECT_EQ(parse_wg_key(unpadded).error(), "\"" + unpadded + "\" is not a WireGuard key");
  EXPECT_EQ(parse_wg_key(crypto::base64_encode(crypto::Bytes(31, 7))).error(), "A WireGuard key must be 32 bytes");
  std::string extra_bits = text.substr(0, 42) + "B=";  // unused bits not zero
  EXPECT_FALSE(parse_wg_key(extra_bits));
}

TEST(TunnelConfigText, ReadsTheUsualFile) {
  auto config = parse_tunnel_config("# DeviceId = dev-1\n" + usual_file("PresharedKey = " + kPreshared + "\n"));
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->device_id, "dev-1");
  EXPECT_EQ(config->private_key, key_filled_with(0x01));
  EXPECT_EQ(config->peer_public_key, crypto::PublicKey(key_filled_with(0x02).array()));
  EXPECT_EQ(config->preshared_key, key_filled_with(0x03));
  EXPECT_EQ(config->address, 0x0A0A0402u);
  EXPECT_EQ(config->endpoint, "203.0.113.5:51824");
  EXPECT_EQ(config->allowed_ips, (std::vector<Ipv4Net>{{0x0A0A0000, 16}}));
  EXPECT_EQ(config->persistent_keepalive, 25);
  EXPECT_EQ(tunnel_config_public_key(*config), public_key_from_private(key_filled_with(0x01)));
}

TEST(TunnelConfigText, WritesTheTemplateAndReadsItBack) {
  auto config = parse_tunnel_config("#deviceid=abc\r\n" +
                                    usual_file("PersistentKeepalive = +15\r\nPresharedKey=" + kPreshared + "\r\n"));
  ASSERT_TRUE(config) << config.error();
  std::string text = write_tunnel_config(*config);
  EXPECT_EQ(text, "# DeviceId = abc\n[Interface]\nPrivateKey = " + kPrivate +
                      "\nAddress = 10.10.4.2/32\n\n[Peer]\nPublicKey = " + kPublic + "\nPresharedKey = " + kPreshared +
                      "\nEndpoint = 203.0.113.5:51824\nAllowedIPs = 10.10.0.0/16\nPersistentKeepalive = 15\n");
  auto again = parse_tunnel_config(text);
  ASSERT_TRUE(again);
  EXPECT_EQ(write_tunnel_config(*again), text);
  config->device_id.reset();
  config->preshared_key.reset();
  EXPECT_EQ(write_tunnel_config(*config).find("DeviceId"), std::string::npos);
  EXPECT_EQ(write_tunnel_config(*config).find("PresharedKey"), std::string::npos);
}

TEST(TunnelConfigText, AllowedNetworksBelowEightFallBackToTheAddressSlashSixteen) {
  for (const char* allowed : {"0.0.0.0/0", "::/0, fd00::/8", "0.0.0.0/0, 1.0.0.0/7"}) {
    auto config =
        parse_tunnel_config(file("Address = 10.10.4.2", std::string("Endpoint = h:1\nAllowedIPs = ") + allowed));
    ASSERT_TRUE(config) << allowed;
    EXPECT_EQ(config->allowed_ips, (std::vector<Ipv4Net>{{0x0A0A0402, 16}})) << allowed;
    EXPECT_NE(write_tunnel_config(*config).find("AllowedIPs = 10.10.4.2/16\n"), std::string::npos);
  }
  auto config = parse_tunnel_config(file("Address = 10.10.4.2",
                                         "Endpoint = h:1\nAllowedIPs = 10.10.0.0/16, bad\n"
                                         "AllowedIPs = 0.0.0.0/0, 192.168.50.0/24"));
  EXPECT_EQ(config->allowed_ips, (std::vector<Ipv4Net>{{0x0A0A0000, 16}, {0xC0A83200, 24}}));
}

TEST(TunnelConfigText, AddressTakesTheFirstIpv4PieceAndTheLastLineDecides) {
  auto config = parse_tunnel_config(file("Address = fd00::2/64, 10.10.4.2/24", "Endpoint = h:1"));
  ASSERT_TRUE(config);
  EXPECT_EQ(config->address, 0x0A0A0402u);
  EXPECT_NE(write_tunnel_config(*config).find("Address = 10.10.4.2/32\n"), std::string::npos);
  EXPECT_EQ(error_of(file("Address = 10.10.4.2\nAddress = fd00::2", "Endpoint = h:1")),
            "The file has no IPv4 Address under [Interface]");
}

TEST(TunnelConfigText, KeepaliveValues) {
  const std::pair<const char*, int> cases[] = {{"0", 25}, {"-5", 25}, {"70000", 25},    {"+15", 15}, {"", 25},
                                               {"+", 25}, {"1x", 25}, {"65535", 65535}, {"007", 7}};
  for (auto [value, expected] : cases) {
    auto config = parse_tunnel_config(usual_file(std::string("PersistentKeepalive = ") + value));
    ASSERT_TRUE(config) << value;
    EXPECT_EQ(config->persistent_keepalive, expected) << value;
  }
}

TEST(TunnelConfigText, OnlyTheFirstPeerSectionCounts) {
  std::string text = "[Interface]\nPrivateKey = " + kPrivate + "\nAddress = 10.10.4.2\n[Peer]\nPublicKey = " + kPublic +
                     "\n[PEER]\nEndpoint = h:1\nPublicKey = not a key\n";
  EXPECT_EQ(error_of(text), "The file has no Endpoint under [Peer]");
}

TEST(TunnelConfigText, NamesInAnyLetterCase) {
  std::string text = "[INTERFACE]\nPRIVATEKEY = " + kPrivate + "\naddress = 10.10.4.2\n[[peer]]\npublickey=" + kPublic +
                     "\nENDPOINT = h:1\n";
  EXPECT_TRUE(parse_tunnel_config(text)) << error_of(text);
}

TEST(TunnelConfigText, DeviceIdComments) {
  for (const char* line : {"#DeviceId=abc", "# deviceid = abc", "#  DEVICEID  =  abc"}) {
    auto config = parse_tunnel_config(std::string(line) + "\n" + usual_file());
    ASSERT_TRUE(config) << line;
    EXPECT_EQ(config->device_id, "abc") << line;
  }
  auto later = parse_tunnel_config("# DeviceId = one\n" + usual_file() + "\n# DeviceId = two\n# Device = three");
  EXPECT_EQ(later->device_id, "two");
  EXPECT_FALSE(parse_tunnel_config(usual_file())->device_id);
}

TEST(TunnelConfigText, LinesAndComments) {
  EXPECT_EQ(error_of(usual_file() + "\n[Other]\n  just words  \n"), "Can't read the line \"just words\"");
  EXPECT_EQ(error_of("no equals sign\n" + usual_file()), "Can't read the line \"no equals sign\"");
  EXPECT_EQ(error_of(usual_file() + "\n[Other]\nAddress = nonsense\n; no equals\n# no equals either\n"), "(parsed)");
  EXPECT_EQ(error_of("Endpoint = before any section\n" + usual_file()), "(parsed)");
}

TEST(TunnelConfigText, MissingFieldsInOrder) {
  EXPECT_EQ(error_of(""), "The file has no IPv4 Address under [Interface]");
  EXPECT_EQ(error_of("[Interface]\nAddress = 10.1.1.1\n"), "The file has no PrivateKey under [Interface]");
  EXPECT_EQ(error_of("[Interface]\nAddress = 10.1.1.1\nPrivateKey = " + kPrivate),
            "The file has no PublicKey under [Peer]");
  EXPECT_EQ(error_of(file("Address = 10.1.1.1", "")), "The file has no Endpoint under [Peer]");
}

TEST(TunnelConfigText, KeyErrorsEndTheParseAndQuoteSecretsShortly) {
  EXPECT_EQ(error_of(file("Address = 10.1.1.1", "PublicKey = abc\nEndpoint = h:1")), "\"abc\" is not a WireGuard key");
  std::string secret = kPrivate.substr(0, 43);
  EXPECT_EQ(error_of("[Interface]\nPrivateKey = " + secret + "\n"),
            "\"" + secret.substr(0, 4) + "…\" is not a WireGuard key");
  EXPECT_EQ(error_of(usual_file("PresharedKey = wx")), "\"wx\" is not a WireGuard key");
  EXPECT_EQ(error_of(usual_file("PresharedKey = " + crypto::base64_encode(crypto::Bytes(16, 1)))),
            "A WireGuard key must be 32 bytes");
}

TEST(TunnelKeys, GeneratedPrivateKeysAreClamped) {
  for (int i = 0; i < 8; ++i) {
    crypto::Key32 key = generate_private_key();
    EXPECT_EQ(key.data()[0] & 7, 0);
    EXPECT_EQ(key.data()[31] & 0xC0, 0x40);
  }
}

}  // namespace
}  // namespace tavro::wg
