#pragma once
// Standard base64 (RFC 4648 alphabet with "+" and "/", "=" padding).
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.h"

namespace tavro::crypto {

std::string base64_encode(ByteView bytes);

// The bytes of a text that is canonical base64 from its first to its last character (padding
// required, unused bits zero, nothing else around it); none otherwise.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace tavro::crypto
