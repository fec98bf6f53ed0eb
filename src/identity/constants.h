#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>

namespace tavro::identity {

// Fixed for every installation that is to talk to another: changing one changes every ID or key.
inline constexpr std::string_view kIdLabel = "TAVRO-ID-V1-25";
inline constexpr std::string_view kPskLabel = "TAVRO-PSK-V1-25";
static_assert(kIdLabel.size() == 14);
static_assert(kPskLabel.size() == 15);

inline constexpr std::uint32_t kIdModulus = 900'000'000;
inline constexpr std::uint32_t kIdOffset = 100'000'000;
static_assert(kIdOffset + kIdModulus - 1 == 999'999'999);

inline constexpr std::string_view kPasswordAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
inline constexpr int kPasswordLength = 6;
static_assert(kPasswordAlphabet.size() == 31);

inline constexpr std::string_view kDataFolderName = "TAVRO";
inline constexpr std::string_view kOldDataFolderName = "Fernlook";
inline constexpr std::string_view kIdentityFileName = "identity.key";
// A new identity file this old was left by a write that a crash cut short: a write under way
// (another window of the user starting at the same moment) lasts a moment.
inline constexpr std::chrono::seconds kUnfinishedWriteAge{60};

}  // namespace tavro::identity
