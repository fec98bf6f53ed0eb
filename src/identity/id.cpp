#include "identity/id.h"

#include <algorithm>

#include "base/byte_order.h"
#include "crypto/blake2s.h"
#include "identity/constants.h"
#include "identity/identity.h"

namespace tavro::identity {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Id id_from_public_key(const crypto::PublicKey& public_key) {
  crypto::Digest32 digest = crypto::blake2s_256({crypto::as_bytes(kIdLabel), public_key.view()});
  auto x = read_le<std::uint32_t>(digest, 0);
  return x % kIdModulus + kIdOffset;
}

Id keypair_id(const Identity& identity) { return id_from_public_key(identity.public_key); }

std::string format_id(Id id) {
  std::string digits = std::to_string(id);
  if (digits.size() < 9) digits.insert(0, 9 - digits.size(), '0');
  std::size_t lead = digits.size() - 6;  // 3 for every ID; a wider number keeps all its digits
  return digits.substr(0, lead) + " " + digits.substr(lead, 3) + " " + digits.substr(lead + 3, 3);
}

std::string keep_digits(std::string_view text) {
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), is_ascii_digit);
  return digits;
}

std::optional<Id> parse_typed_id(std::string_view text) {
  std::string digits = keep_digits(text);
  if (digits.size() != 9) return std::nullopt;
  bool only_separators =
      std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_digit(c) || c == ' ' || c == '-'; });
  if (!only_separators) return std::nullopt;
  return static_cast<Id>(std::stoul(digits));
}

}  // namespace tavro::identity
