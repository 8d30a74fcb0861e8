#include "display/board_text.h"

#include "display/cp437.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

uint8_t ByteAt(std::string_view bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

// Code page 437's box-drawing and block characters, which art is made of.
bool IsArtByte(uint8_t byte) { return byte >= 0xB0 && byte <= 0xDF; }

bool IsAsciiLetterOrDigit(uint8_t byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9');
}

// A letter of the Latin script above ASCII (U+00C0 to U+024F but for × and ÷): what a
// name written in UTF-8 holds beside ASCII letters, as "ü" in "Jürgen".
bool IsLatinLetter(uint32_t code_point) {
  return code_point >= 0xC0 && code_point <= 0x24F && code_point != 0xD7 && code_point != 0xF7;
}

// Whether the pair at `at`, `code_point` in UTF-8, is part of a word rather than art: beside
// another character above ASCII (a word of another script, "иван"), or a Latin letter beside
// an ASCII letter or digit ("Jürgen"). Beside letters, a pair that reads as no Latin letter
// is art that follows a word ("red█░", which would read as an Arabic digit).
bool InAWord(std::string_view text, size_t at, uint32_t code_point) {
  uint8_t before = at > 0 ? ByteAt(text, at - 1) : 0, after = ByteAt(text, at + 2);
  if (before >= 0x80 || after >= 0x80) return true;
  return IsLatinLetter(code_point) && (IsAsciiLetterOrDigit(before) || IsAsciiLetterOrDigit(after));
}

}  // namespace

size_t Utf8SequenceAt(std::string_view bytes, size_t at, uint32_t* code_point) {
  uint8_t lead = ByteAt(bytes, at);
  size_t length = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || at + length > bytes.size()) return 0;
  // The second byte's range rules out overlong forms, surrogates and code points past
  // U+10FFFF; the rest need only be continuation bytes.
  uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (length > 1 && (ByteAt(bytes, at + 1) < low || ByteAt(bytes, at + 1) > high)) return 0;
  uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    uint8_t next = ByteAt(bytes, at + k);
    if (next < 0x80 || next > 0xBF) return 0;
    value = value << 6 | (next & 0x3F);
  }
  *code_point = value;
  return length;
}

bool IsForbiddenCodePoint(uint32_t code_point) {
  if (code_point == '\t' || code_point == '\n' || code_point == '\r') return false;
  if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) return true;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return true;
  if (code_point >= 0xFDD0 && code_point <= 0xFDEF) return true;
  return (code_point & 0xFFFE) == 0xFFFE || code_point > 0x10FFFF;
}

void AppendCodePoint(std::string& out, uint32_t code_point) {
  if (IsForbiddenCodePoint(code_point)) code_point = kReplacement;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | code_point >> 6);
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | code_point >> 12);
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code_point >> 18);
    out += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

TextKind TextKindOf(std::string_view text) {
  bool multi_byte = false, art_like = true;
  for (size_t at = 0; at < text.size();) {
    uint32_t code_point = 0;
    size_t length = Utf8SequenceAt(text, at, &code_point);
    if (length == 0) return TextKind::kCp437;
    if (length > 1) {
      multi_byte = true;
      bool pair_of_art =
          length == 2 && IsArtByte(ByteAt(text, at)) && IsArtByte(ByteAt(text, at + 1));
      if (!pair_of_art || InAWord(text, at, code_point)) art_like = false;
    }
    at += length;
  }
  if (!multi_byte) return TextKind::kAscii;
  return art_like ? TextKind::kUtf8ByChance : TextKind::kUtf8;
}

bool FieldIsUtf8(std::string_view field, TextEncoding encoding) {
  if (encoding != TextEncoding::kAuto) return encoding == TextEncoding::kUtf8;
  TextKind kind = TextKindOf(field);
  return kind == TextKind::kUtf8 || kind == TextKind::kUtf8ByChance;
}

size_t AppendBoardCharacter(std::string& out, std::string_view bytes, size_t at, bool utf8) {
  auto byte = static_cast<uint8_t>(bytes[at]);
  uint32_t code_point = 0;
  size_t length = utf8 && byte >= 0x80 ? Utf8SequenceAt(bytes, at, &code_point) : 1;
  if (length == 0) {
    AppendCodePoint(out, kReplacement);
    return 1;
  }
  if (length > 1) {
    AppendCodePoint(out, code_point);
  } else {
    out += Cp437ToUtf8(byte);
  }
  return length;
}
