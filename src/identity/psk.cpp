#include "identity/psk.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "crypto/blake2s.h"
#include "identity/constants.h"

namespace tavro::identity {

std::string normalise_password(std::string_view password) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(password.data(), static_cast<int32_t>(password.size())));
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end && u_hasBinaryProperty(text.char32At(start), UCHAR_WHITE_SPACE))
    start = text.moveIndex32(start, 1);
  while (end > start) {
    int32_t last = text.moveIndex32(end, -1);
    if (!u_hasBinaryProperty(text.char32At(last), UCHAR_WHITE_SPACE)) break;
    end = last;
  }
  icu::UnicodeString trimmed(text, start, end - start);
  trimmed.toLower(icu::Locale::getRoot());
  std::string normalised;
  trimmed.toUTF8String(normalised);
  return normalised;
}

crypto::Key32 derive_psk(Id id, std::string_view password) {
  std::string normalised = normalise_password(password);
  const std::uint8_t id_bytes[4] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                                    static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24)};
  crypto::Digest32 digest = crypto::blake2s_256({crypto::as_bytes(kPskLabel), id_bytes, crypto::as_bytes(normalised)});
  crypto::Key32 key(digest);
  crypto::wipe(normalised.data(), normalised.size());
  crypto::wipe(digest.data(), digest.size());
  return key;
}

}  // namespace tavro::identity
