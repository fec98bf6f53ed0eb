#pragma once
#include <string>

#include "crypto/bytes.h"

namespace tavro::net {

// A received chat text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string decode_chat_text(crypto::ByteView text);

}  // namespace tavro::net
