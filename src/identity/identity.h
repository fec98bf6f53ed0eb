#pragma once
#include <filesystem>
#include <optional>

#include "crypto/bytes.h"

namespace tavro::os {
class UserProtection;
}

namespace tavro::identity {

// The installation's X25519 key pair.
struct Identity {
  crypto::Key32 private_key;
  crypto::PublicKey public_key{};
};

// The identity kept in "identity.key" of the data folder, or a fresh one. With persist, new
// files that writes cut short by a crash left beside it are removed first (only those a minute
// old: a write of another window may be under way), and a missing or unusable file is replaced
// by the new pair, protected for the invoking user (the one an elevated run acts for) and owned
// by them; an unprotected 64-byte file is rewritten protected. A file that cannot be read for
// another reason is left alone and the run uses an unsaved identity. Never fails.
Identity load_or_create_identity(bool persist);

// The same with the data folder and the protection given; what it writes belongs to the
// protection's user.
Identity load_or_create_identity_in(const std::optional<std::filesystem::path>& folder, bool persist,
                                    const os::UserProtection& protection);

}  // namespace tavro::identity
