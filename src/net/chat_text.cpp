#include "net/chat_text.h"

#include <string_view>

#include "base/text.h"

namespace tavro::net {

std::string decode_chat_text(crypto::ByteView text) {
  return replace_invalid_utf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

}  // namespace tavro::net
