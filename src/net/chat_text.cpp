#include "net/chat_text.h"

#include <cstdint>
#include <string_view>

namespace tavro::net {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct SequenceRule {
  std::size_t length;         // 0: the byte never starts a sequence
  std::uint8_t second_low;    // the second byte's range narrows out overlong forms,
  std::uint8_t second_high;   // surrogates and values past U+10FFFF
};

SequenceRule rule_for(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

// One U+FFFD for each maximal ill-formed subpart, as the Unicode standard recommends.
std::string decode_chat_text(crypto::ByteView text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::uint8_t lead = text[i];
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    SequenceRule rule = rule_for(lead);
    if (rule.length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t valid = 1;
    while (valid < rule.length && i + valid < text.size()) {
      std::uint8_t next = text[i + valid];
      std::uint8_t low = valid == 1 ? rule.second_low : 0x80;
      std::uint8_t high = valid == 1 ? rule.second_high : 0xBF;
      if (next < low || next > high) break;
      ++valid;
    }
    if (valid == rule.length) {
      out.append(reinterpret_cast<const char*>(text.data() + i), valid);
      i += valid;
    } else {
      out += kReplacement;
      i += valid;
    }
  }
  return out;
}

}  // namespace tavro::net
