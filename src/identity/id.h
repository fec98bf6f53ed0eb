#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.h"

namespace tavro::identity {

struct Identity;

using Id = std::uint32_t;

// The nine-digit ID of a public key, in 100000000..999999999.
Id id_from_public_key(const crypto::PublicKey& public_key);
Id keypair_id(const Identity& identity);

// Nine digits, zero-padded, in three groups: 12345678 -> "012 345 678".
std::string format_id(Id id);

// Exactly nine ASCII digits, with only blanks and "-" besides, anywhere; else none.
std::optional<Id> parse_typed_id(std::string_view text);

// The ASCII digits of the text, in order.
std::string keep_digits(std::string_view text);

}  // namespace tavro::identity
