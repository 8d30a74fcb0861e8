/*
 * Turns setting text into page text, attribute values and URLs. Both AppendUtf8 and UrlText step
 * through their input by Utf8SequenceAt, where length 0 marks a byte that starts no valid
 * character; the first replaces such a byte, the second percent-encodes it.
 */
#include "display/markup_text.h"

#include <cstdint>
#include <string_view>

#include "display/board_text.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

void AppendPercentEncoded(std::string& out, const std::string& bytes, size_t at, size_t length) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t k = at; k < at + length; ++k) {
    auto byte = static_cast<uint8_t>(bytes[k]);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

}  // namespace

bool NeverInUrl(uint8_t byte) {
  // "%" is not in the list, so escapes a URL already has are kept.
  return byte <= ' ' || byte == 127 ||
         std::string_view("\"<>\\^`{|}").find(static_cast<char>(byte)) != std::string_view::npos;
}

const char* Entity(char c) {
  return c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : nullptr;
}

void AppendUtf8(std::string& out, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    uint32_t code_point = 0;
    size_t length = Utf8SequenceAt(text, at, &code_point);
    if (length == 0) {
      out += kReplacement;
      // Skips one byte only, so a valid character right after a bad byte is still read.
      ++at;
    } else if (const char* entity = Entity(text[at]); entity != nullptr) {
      out += entity;
      ++at;
    } else {
      // A tab, LF or CR of a setting is a control here too.
      AppendCodePoint(out, code_point < 0x20 ? 0 : code_point);
      at += length;
    }
  }
}

std::string AttributeText(const std::string& text) {
  std::string checked, out;
  AppendUtf8(checked, text);
  // Quotes are replaced last: done before AppendUtf8, the "&" of "&quot;" would itself become
  // "&amp;".
  for (char c : checked) out += c == '"' ? std::string("&quot;") : std::string(1, c);
  return out;
}

std::string UrlText(const std::string& url) {
  std::string out;
  for (size_t at = 0; at < url.size();) {
    uint32_t code_point = 0;
    size_t length = Utf8SequenceAt(url, at, &code_point);
    // NeverInUrl judges ASCII, so it is asked only about one-byte characters; a blank becomes
    // "%20". Longer forbidden ones are encoded byte by byte.
    if (length == 0 || IsForbiddenCodePoint(code_point) ||
        (length == 1 && NeverInUrl(static_cast<uint8_t>(url[at])))) {
      AppendPercentEncoded(out, url, at, length == 0 ? 1 : length);
    } else if (url[at] == '&') {
      out += "&amp;";
    } else {
      out.append(url, at, length);
    }
    at += length == 0 ? 1 : length;
  }
  return out;
}
