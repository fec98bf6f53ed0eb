#pragma once
#include <string>
#include <string_view>

#include "crypto/bytes.h"
#include "identity/id.h"

namespace tavro::identity {

// Unicode White_Space trimmed at both ends, then the full default lower-case mapping.
std::string normalise_password(std::string_view password);

// The Noise pre-shared key for a session addressed to id with this password.
crypto::Key32 derive_psk(Id id, std::string_view password);

}  // namespace tavro::identity
