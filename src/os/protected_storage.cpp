#include "os/protected_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "crypto/random.h"
#include "crypto/xaead.h"
#include "os/files.h"
#include "os/user_file_rights.h"

namespace tavro::os {
namespace {

constexpr char kMagic[8] = {'T', 'A', 'V', 'R', 'O', 'U', 'P', '1'};

}  // namespace

UserProtection::UserProtection(std::filesystem::path key_file, FileOwner user)
    : key_file_(std::move(key_file)), user_(user) {}

crypto::Bytes UserProtection::associated_data() const {
  crypto::Bytes data(std::begin(kMagic), std::end(kMagic));
  for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<std::uint8_t>(user_.uid >> shift));
  return data;
}

std::optional<crypto::Key32> UserProtection::read_key() const {
  int fd = ::open(key_file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  crypto::Key32 key;
  // Only a key file that is this user's own and private counts.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user_.uid && (info.st_mode & 077) == 0 &&
            info.st_size == static_cast<off_t>(key.size()) &&
            ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  if (!ok) return std::nullopt;
  return key;
}

std::optional<crypto::Key32> UserProtection::load_or_create_key() const {
  if (auto key = read_key()) return key;
  // An existing key file that is not usable is left alone: replacing it would lose what it
  // protects. One that a racing first use linked in since the read above is read again.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(key_file_, error))) return read_key();
  if (!create_private_directories(key_file_.parent_path(), user_)) return std::nullopt;

  // Write the new key beside the final name and link it in: two starts racing end with one key.
  crypto::Key32 key;
  crypto::random_bytes(std::span(key.data(), key.size()));
  std::filesystem::path temporary = unique_sibling(key_file_, "new");
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  bool written =
      give_to(fd, user_) && ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (written) ::link(temporary.c_str(), key_file_.c_str());
  ::unlink(temporary.c_str());
  return read_key();
}

std::optional<crypto::Bytes> UserProtection::protect(crypto::ByteView plain) const {
  UserFileRights rights(user_);
  auto key = load_or_create_key();
  if (!key) return std::nullopt;
  crypto::Bytes blob(std::begin(kMagic), std::end(kMagic));
  crypto::Bytes sealed = crypto::xaead_seal(*key, plain, associated_data());
  blob.insert(blob.end(), sealed.begin(), sealed.end());
  return blob;
}

std::optional<crypto::Bytes> UserProtection::unprotect(crypto::ByteView blob) const {
  if (blob.size() < sizeof kMagic || std::memcmp(blob.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  UserFileRights rights(user_);
  auto key = read_key();
  if (!key) return std::nullopt;
  return crypto::xaead_open(*key, blob.subspan(sizeof kMagic), associated_data());
}

UserProtection current_user_protection() {
  InvokingUser user = invoking_user();
  return UserProtection(user.home.value_or("/nonexistent") / ".local/share/tavro-protect/user.key", user.owner);
}

}  // namespace tavro::os
