#include "identity/identity.h"

#include <algorithm>
#include <cerrno>

#include "base/crash.h"
#include "base/log.h"
#include "crypto/x25519.h"
#include "identity/constants.h"
#include "identity/data_dir.h"
#include "os/files.h"
#include "os/protected_storage.h"

namespace tavro::identity {
namespace {

constexpr std::size_t kKeyPairBytes = 64;

Identity from_bytes(crypto::ByteView bytes) {
  Identity identity;
  std::copy_n(bytes.begin(), 32, identity.private_key.data());
  std::copy_n(bytes.begin() + 32, 32, identity.public_key.begin());
  return identity;
}

crypto::Bytes to_bytes(const Identity& identity) {
  crypto::Bytes bytes(identity.private_key.data(), identity.private_key.data() + 32);
  bytes.insert(bytes.end(), identity.public_key.begin(), identity.public_key.end());
  return bytes;
}

void save(const std::filesystem::path& folder, const Identity& identity, const os::UserProtection& protection) {
  crypto::Bytes plain = to_bytes(identity);
  auto blob = protection.protect(plain);
  crypto::wipe(plain.data(), plain.size());
  if (!blob) return;  // nothing unprotected is ever written
  // The folder and the file belong to the user the key is protected for, also when an
  // elevated run writes them.
  if (!os::create_private_directories(folder, protection.user())) return;
  (void)os::write_file_replacing(folder / kIdentityFileName, *blob, 0600, protection.user());
}

Identity generate() {
  auto pair = crypto::generate_keypair();
  if (!pair) fail_invariant("key generation");
  return Identity{pair->private_key, pair->public_key};
}

}  // namespace

Identity load_or_create_identity_in(const std::optional<std::filesystem::path>& folder, bool persist,
                                    const os::UserProtection& protection) {
  bool may_replace = persist && folder.has_value();
  if (may_replace) os::remove_unfinished_replacements(*folder / kIdentityFileName, kUnfinishedWriteAge);
  if (folder) {
    auto content = os::read_whole_file(*folder / kIdentityFileName);
    if (content) {
      auto plain = protection.unprotect(*content);
      if (plain && plain->size() == kKeyPairBytes) {
        Identity identity = from_bytes(*plain);
        crypto::wipe(plain->data(), plain->size());
        return identity;
      }
      if (content->size() == kKeyPairBytes) {
        Identity identity = from_bytes(*content);
        crypto::wipe(content->data(), content->size());
        if (persist) save(*folder, identity, protection);
        return identity;
      }
      crypto::wipe(content->data(), content->size());
    } else if (content.error() != std::errc::no_such_file_or_directory &&
               content.error() != std::errc::not_a_directory) {
      // Permission or I/O trouble says nothing about the key itself: keep the file.
      log_line("identity.key could not be read (" + content.error().message() +
               "); using a new identity for this run without saving it");
      may_replace = false;
    }
  }
  Identity identity = generate();
  if (may_replace) save(*folder, identity, protection);
  return identity;
}

Identity load_or_create_identity(bool persist) {
  return load_or_create_identity_in(data_dir(), persist, os::current_user_protection());
}

}  // namespace tavro::identity
