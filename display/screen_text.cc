/*
 * Turns bytes into UTF-8 for display. AppendText takes each byte as a code page 437 character and
 * writes entities only when html is set; AppendUtf8 validates UTF-8 and writes entities
 * regardless. Both append to the caller's string and advance its column, so successive calls can
 * continue one line.
 */
#include "display/screen_text.h"

#include <cstdint>

#include "display/cp437.h"

namespace {

constexpr int kTabWidth = 8;

}  // namespace

const char* Entity(char c) {
  return c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : nullptr;
}

void AppendText(std::string& out, const std::string& bytes, int& column, bool html) {
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\t') {
      // Pads to the next multiple of 8, with at least one space: column 5 gets three, column 8
      // gets eight.
      do out += ' ';
      while (++column % kTabWidth != 0);
      continue;
    }
    ++column;
    const char* entity = html ? Entity(c) : nullptr;
    out += entity != nullptr ? entity : Cp437ToUtf8(byte);
  }
}

void AppendUtf8(std::string& out, const std::string& text, int& column) {
  // Reading past the end gives 0, which no continuation range admits, so a sequence cut short is
  // invalid.
  auto at = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; };
  for (size_t i = 0; i < text.size();) {
    uint8_t lead = at(i);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // The second byte's range rules out overlong forms, surrogates and code points past
    // U+10FFFF; the rest need only be continuation bytes.
    uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    bool valid = length > 0 && (length == 1 || (at(i + 1) >= low && at(i + 1) <= high));
    for (size_t k = 2; valid && k < length; ++k) valid = at(i + k) >= 0x80 && at(i + k) <= 0xBF;
    ++column;
    if (!valid || lead < 32 || lead == 127) {
      out += "\xEF\xBF\xBD";
      // An invalid sequence costs one byte, so decoding resumes at the next: C3 41 gives U+FFFD,
      // then "A".
      i += valid ? length : 1;
    } else if (const char* entity = Entity(text[i]); entity != nullptr) {
      out += entity;
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
}

std::string AttributeText(const std::string& text) {
  std::string checked, out;
  int ignored = 0;
  AppendUtf8(checked, text, ignored);
  for (char c : checked) out += c == '"' ? std::string("&quot;") : std::string(1, c);
  return out;
}
