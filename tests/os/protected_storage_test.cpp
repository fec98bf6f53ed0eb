#include "os/protected_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using testing::TempDir;

crypto::Bytes bytes_of(std::string_view text) { return crypto::Bytes(text.begin(), text.end()); }

TEST(UserProtection, RoundTripsAndHidesThePlainBytes) {
  TempDir dir;
  UserProtection protection(dir / "keys/user.key", process_owner());
  crypto::Bytes secret = bytes_of("sixty-four bytes of key material, more or less, for this test!!");
  auto blob = protection.protect(secret);
  ASSERT_TRUE(blob);
  EXPECT_NE(*blob, secret);
  EXPECT_EQ(std::search(blob->begin(), blob->end(), secret.begin(), secret.begin() + 16), blob->end());
  EXPECT_EQ(protection.unprotect(*blob), secret);

  struct stat info {};
  ASSERT_EQ(::stat((dir / "keys/user.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "keys").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(UserProtection, AnythingElseReadsAsAbsent) {
  TempDir dir;
  UserProtection protection(dir / "user.key", process_owner());
  auto protected_blob = protection.protect(bytes_of("secret"));
  ASSERT_TRUE(protected_blob && protected_blob->size() > 20);
  const crypto::Bytes blob = *protected_blob;

  crypto::Bytes tampered = blob;
  tampered[blob.size() - 1] ^= 1;
  crypto::Bytes wrong_magic = blob;
  wrong_magic[0] ^= 1;
  crypto::Bytes cut(blob.begin(), blob.begin() + 20);
  for (const auto& bad : {tampered, wrong_magic, cut, crypto::Bytes{}, bytes_of("raw 64 bytes?")}) {
    EXPECT_EQ(protection.unprotect(bad), std::nullopt);
  }
  // Bound to the user: the same key file under another uid opens nothing.
  UserProtection other_user(dir / "user.key", FileOwner{::geteuid() + 1, ::getegid()});
  EXPECT_EQ(other_user.unprotect(blob), std::nullopt);
  // Another user's key (another key file) opens nothing either.
  UserProtection other_key(dir / "other.key", process_owner());
  ASSERT_TRUE(other_key.protect(bytes_of("x")));
  EXPECT_EQ(other_key.unprotect(blob), std::nullopt);
}

TEST(UserProtection, KeyFileThatOthersCouldReadOrALinkIsNotUsed) {
  TempDir dir;
  UserProtection protection(dir / "user.key", process_owner());
  auto blob = *protection.protect(bytes_of("secret"));
  ::chmod((dir / "user.key").c_str(), 0644);
  EXPECT_EQ(protection.unprotect(blob), std::nullopt);
  EXPECT_EQ(protection.protect(bytes_of("more")), std::nullopt);  // and it is not replaced

  std::filesystem::rename(dir / "user.key", dir / "real.key");
  ::chmod((dir / "real.key").c_str(), 0600);
  std::filesystem::create_symlink(dir / "real.key", dir / "user.key");
  EXPECT_EQ(protection.unprotect(blob), std::nullopt);
}

TEST(UserProtection, RacingFirstUsesEndWithOneKey) {
  TempDir dir;
  std::vector<std::optional<crypto::Bytes>> blobs(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    threads.emplace_back([&, i] {
      UserProtection protection(dir / "user.key", process_owner());
      blobs[i] = protection.protect(bytes_of("same"));
    });
  }
  for (auto& thread : threads) thread.join();
  UserProtection protection(dir / "user.key", process_owner());
  for (const auto& blob : blobs) {
    ASSERT_TRUE(blob);
    EXPECT_EQ(protection.unprotect(*blob), bytes_of("same"));
  }
}

}  // namespace
}  // namespace tavro::os

namespace tavro::os {
namespace {

TEST(UserProtection, AKeyMadeByAnElevatedRunBelongsToTheUserItProtectsFor) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  testing::TempDir dir;
  const FileOwner nobody{65534, 65534};
  ASSERT_EQ(::chown(dir.path().c_str(), nobody.uid, nobody.gid), 0);  // the user's home
  UserProtection protection(dir / "share/tavro-protect/user.key", nobody);
  auto blob = protection.protect(bytes_of("secret"));
  ASSERT_TRUE(blob);
  for (const char* made : {"share", "share/tavro-protect", "share/tavro-protect/user.key"}) {
    struct stat info {};
    ASSERT_EQ(::lstat((dir / made).c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_uid, nobody.uid) << made;
    EXPECT_EQ(info.st_gid, nobody.gid) << made;
  }
  EXPECT_EQ(protection.unprotect(*blob), bytes_of("secret"));
  // Root's own protection does not open the user's data.
  UserProtection roots(dir / "share/tavro-protect/user.key", process_owner());
  EXPECT_EQ(roots.unprotect(*blob), std::nullopt);
}

}  // namespace
}  // namespace tavro::os
