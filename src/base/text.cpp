#include "base/text.h"

#include <cstdint>

namespace tavro {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct SequenceRule {
  std::size_t length;        // 0: the byte never starts a sequence
  std::uint8_t second_low;   // the second byte's range narrows out overlong forms,
  std::uint8_t second_high;  // surrogates and values past U+10FFFF
};

SequenceRule rule_for(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The bytes of the sequence at text[i]: whole (its length) or the maximal ill-formed part.
struct Sequence {
  std::size_t bytes;
  bool valid;
};

Sequence sequence_at(std::string_view text, std::size_t i) {
  SequenceRule rule = rule_for(static_cast<std::uint8_t>(text[i]));
  if (rule.length == 0) return {1, false};
  std::size_t taken = 1;
  while (taken < rule.length && i + taken < text.size()) {
    auto next = static_cast<std::uint8_t>(text[i + taken]);
    std::uint8_t low = taken == 1 ? rule.second_low : 0x80;
    std::uint8_t high = taken == 1 ? rule.second_high : 0xBF;
    if (next < low || next > high) break;
    ++taken;
  }
  return {taken, taken == rule.length};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    Sequence sequence = sequence_at(text, i);
    if (!sequence.valid) return false;
    i += sequence.bytes;
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    Sequence sequence = sequence_at(text, i);
    out += sequence.valid ? text.substr(i, sequence.bytes) : kReplacement;
    i += sequence.bytes;
  }
  return out;
}

Utf8Character utf8_character_at(std::string_view text, std::size_t at) {
  Sequence sequence = sequence_at(text, at);
  if (!sequence.valid) return {U'\uFFFD', sequence.bytes};
  auto lead = static_cast<std::uint8_t>(text[at]);
  if (sequence.bytes == 1) return {lead, 1};
  // The lead byte keeps 7 - length bits of the value; every further byte 6.
  char32_t code_point = lead & (0x7F >> sequence.bytes);
  for (std::size_t i = 1; i < sequence.bytes; ++i) {
    code_point = code_point << 6 | (static_cast<std::uint8_t>(text[at + i]) & 0x3F);
  }
  return {code_point, sequence.bytes};
}

std::vector<std::string> split_at(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

std::string first_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  std::string shown(text.substr(0, end));
  if (end < text.size()) shown += "…";
  return shown;
}

}  // namespace tavro
