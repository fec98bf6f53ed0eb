#pragma once
// Data protected for the current user: sealed under a per-user key kept outside the
// data folder, and bound to the user's uid, so a copied file is unreadable elsewhere.
#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "crypto/bytes.h"
#include "os/invoking_user.h"

namespace tavro::os {

class UserProtection {
 public:
  // key_file: where the per-user key lives (created on first use, given to user); user: the
  // account it binds to.
  UserProtection(std::filesystem::path key_file, FileOwner user);

  // The account whose data this protects.
  const FileOwner& user() const { return user_; }

  // The protected blob; none when the key cannot be read or made.
  std::optional<crypto::Bytes> protect(crypto::ByteView plain) const;
  // The original bytes; none for anything that is not a blob this user protected.
  std::optional<crypto::Bytes> unprotect(crypto::ByteView blob) const;

 private:
  std::optional<crypto::Key32> load_or_create_key() const;
  std::optional<crypto::Key32> read_key() const;
  crypto::Bytes associated_data() const;

  std::filesystem::path key_file_;
  FileOwner user_;
};

// The protection of the invoking user's account (the process's own unless elevated for
// another user); its key lives in that account's home folder (from the user database)
// under .local/share/tavro-protect.
UserProtection current_user_protection();

}  // namespace tavro::os
