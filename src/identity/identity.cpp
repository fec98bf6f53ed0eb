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
#include "os/small_file.h"
#include "os/user_file_rights.h"

namespace tavro::identity {
namespace {

constexpr std::size_t kKeyPairBytes = 64;
// A protected pair takes about a hundred bytes; anything far bigger is no identity file.
constexpr std::size_t kMaxIdentityFileBytes = 4096;

// The identity file's bytes. An elevated run reads it in the place of the user it acts for, so
// only a regular file of that user's own counts: a link (to a file of root's, say) is never
// followed, a FIFO never waited on. A missing file reads as absent.
std::expected<crypto::Bytes, std::optional<std::string>> read_identity_file(const std::filesystem::path& path,
                                                                            const os::FileOwner& user) {
  auto file = os::read_small_file(path, kMaxIdentityFileBytes);
  if (!file) {
    if (file.error().missing) return std::unexpected(std::nullopt);
    return std::unexpected(file.error().reason);
  }
  crypto::Bytes bytes(file->content.begin(), file->content.end());
  crypto::wipe(file->content.data(), file->content.size());
  if (file->owner != user.uid) return std::unexpected(path.string() + " belongs to another user");
  return bytes;
}

Identity from_bytes(crypto::ByteView bytes) {
  Identity identity;
  std::copy_n(bytes.begin(), 32, identity.private_key.data());
  std::copy_n(bytes.begin() + 32, 32, identity.public_key.data());
  return identity;
}

crypto::Bytes to_bytes(const Identity& identity) {
  crypto::Bytes bytes(identity.private_key.data(), identity.private_key.data() + 32);
  bytes.insert(bytes.end(), identity.public_key.data(), identity.public_key.data() + 32);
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
  os::UserFileRights rights(protection.user());
  bool may_replace = persist && folder.has_value();
  if (may_replace) os::remove_unfinished_replacements(*folder / kIdentityFileName, kUnfinishedWriteAge);
  if (folder) {
    auto content = read_identity_file(*folder / kIdentityFileName, protection.user());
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
    } else if (content.error()) {
      // Permission or I/O trouble says nothing about the key itself: keep the file.
      log_line("identity.key could not be read (" + *content.error() +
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
