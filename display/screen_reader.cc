#include "display/screen_reader.h"

#include <string_view>
#include <vector>

#include "display/cp437.h"
#include "display/macro_parts.h"

namespace {

constexpr char kEscape = 27;
constexpr size_t kLongestMacro = 24;
constexpr size_t kMostParameters = 16;
constexpr int kLargestParameter = 9999;
constexpr char32_t kReplacement = 0xFFFD;

// PC colour numbers in ANSI order (ANSI 1 is red, PC 1 is blue).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsMacroByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_';
}

char32_t Cp437Character(uint8_t byte) {
  const char* glyph = Cp437ToUtf8(byte);
  uint32_t code_point = ' ';
  Utf8SequenceAt(glyph, 0, &code_point);
  return code_point;
}

// The colours an ANSI terminal keeps, which "m" sets one at a time.
struct Colours {
  int foreground = 7, background = 0;  // 0 to 15: 90 to 97 and 100 to 107 are the bright ones
  bool bold = false, blink = false, reverse = false;

  uint8_t Attribute() const {
    int shown_foreground = foreground | (bold ? 8 : 0);
    int shown_background = background | (blink ? 8 : 0);
    if (reverse) std::swap(shown_foreground, shown_background);
    return static_cast<uint8_t>(shown_background << 4 | shown_foreground);
  }

  // As the board sends an attribute: the colours, with bold and blink for the bright halves.
  static Colours Of(uint8_t attribute) {
    return {attribute & 7, attribute >> 4 & 7, (attribute & 0x08) != 0, (attribute & 0x80) != 0,
            false};
  }
};

// The parameters of a control sequence; absent ones are 0.
struct Parameters {
  int values[kMostParameters] = {};
  size_t count = 0;
  int At(size_t index, int absent) const {
    return index < count && values[index] != 0 ? values[index] : absent;
  }
};

class ScreenReader {
 public:
  ScreenReader(Screen& screen, const MacroView& macros) : screen_(screen), macros_(macros) {}

  void ReadLine(std::string_view line, bool utf8) {
    for (size_t at = 0; at < line.size();) {
      size_t used = line[at] == '@' ? Code(line, at) : line[at] == kEscape ? Sequence(line, at) : 0;
      at += used > 0 ? used : Character(line, at, utf8);
    }
  }

  void Control(uint8_t byte) {
    if (byte == '\r') screen_.CarriageReturn();
    if (byte == '\n') screen_.LineFeed();
  }

 private:
  void SetColours(const Colours& colours) {
    colours_ = colours;
    screen_.set_attribute(colours_.Attribute());
  }

  // One character of text or a control byte at `at`: the bytes it took.
  size_t Character(std::string_view line, size_t at, bool utf8) {
    auto byte = static_cast<uint8_t>(line[at]);
    switch (byte) {
      case '\b':
        screen_.Backspace();
        return 1;
      case '\t':
        screen_.Tab();
        return 1;
      case '\n':
      case '\r':
        Control(byte);
        return 1;
      case '\a':
        return 1;
      default:
        break;
    }
    uint32_t code_point = 0;
    size_t length = utf8 && byte >= 0x80 ? Utf8SequenceAt(line, at, &code_point) : 1;
    if (length == 0) {
      screen_.Put(kReplacement);
      return 1;
    }
    if (length == 1) code_point = Cp437Character(byte);
    screen_.Put(IsForbiddenCodePoint(code_point) ? kReplacement : code_point);
    return length;
  }

  // An @X code or a macro at `at`: the bytes it takes, or 0 for a plain "@".
  size_t Code(std::string_view line, size_t at) {
    if (line.substr(at, 2) == "@X" && at + 3 < line.size() && HexDigit(line[at + 2]) >= 0 &&
        HexDigit(line[at + 3]) >= 0) {
      auto attribute = static_cast<uint8_t>(HexDigit(line[at + 2]) << 4 | HexDigit(line[at + 3]));
      if (attribute == 0x00)
        saved_attribute_ = screen_.attribute();
      else
        SetColours(Colours::Of(attribute == 0xFF ? saved_attribute_ : attribute));
      return 4;
    }
    size_t end = at + 1;
    while (end < line.size() && end - at <= kLongestMacro && IsMacroByte(line[end])) ++end;
    if (end == at + 1 || end >= line.size() || line[end] != '@' || line[at + 1] < 'A') return 0;
    Macro(std::string(line.substr(at, end + 1 - at)));
    return end + 1 - at;
  }

  void Macro(const std::string& macro) {
    std::string name = MacroName(macro);
    if (!macros_.as_written) {
      // A visitor of the public's page has no board to act on: only information shows.
      if (auto value = macros_.values.find(name); value != macros_.values.end())
        PutValue(value->second, MacroWidth(macro));
    } else if (name == "CLS") {
      screen_.EraseInDisplay(2);
      screen_.MoveTo(0, 0);
    } else if (name == "POS" && MacroWidth(macro) >= 1) {
      screen_.ToColumn(MacroWidth(macro) - 1);
    } else if (name == "CLREOL") {
      screen_.EraseInLine(0);
    } else {
      for (char c : macro) screen_.Put(static_cast<unsigned char>(c), true);
    }
  }

  // A value from the host's settings, in UTF-8: text alone, every control and what is no
  // UTF-8 shown as U+FFFD; `width` characters where it is not -1.
  void PutValue(const std::string& value, int width) {
    int characters = 0;
    for (size_t at = 0; at < value.size() && characters != width; ++characters) {
      uint32_t code_point = 0;
      size_t length = Utf8SequenceAt(value, at, &code_point);
      bool text = length > 0 && code_point >= 0x20 && !IsForbiddenCodePoint(code_point);
      screen_.Put(text ? code_point : kReplacement);
      at += length > 0 ? length : 1;
    }
    for (; characters < width; ++characters) screen_.Put(U' ');
  }

  // An escape sequence at `at`, read whole: the bytes it takes.
  size_t Sequence(std::string_view line, size_t at) {
    if (at + 1 >= line.size()) return 1;
    char kind = line[at + 1];
    if (kind == '[') return ControlSequence(line, at);
    if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_')
      return StringSequence(line, at);
    if (kind == '7') screen_.SaveCursor();
    if (kind == '8') screen_.RestoreCursor();
    // ESC, any intermediate bytes, and a final byte: a character set's choice and the rest.
    size_t end = at + 1;
    while (end < line.size() && line[end] >= 0x20 && line[end] <= 0x2F) ++end;
    return end < line.size() && line[end] >= 0x30 && line[end] <= 0x7E ? end + 1 - at : end - at;
  }

  // A string for the terminal (a title, a device control): up to BEL or ESC \.
  size_t StringSequence(std::string_view line, size_t at) {
    for (size_t end = at + 2; end < line.size(); ++end) {
      if (line[end] == '\a') return end + 1 - at;
      if (line[end] == kEscape && end + 1 < line.size() && line[end + 1] == '\\')
        return end + 2 - at;
    }
    return line.size() - at;
  }

  // ESC [, parameter bytes, intermediate bytes and a final byte.
  size_t ControlSequence(std::string_view line, size_t at) {
    size_t end = at + 2;
    Parameters parameters;
    bool ours = true;  // no private marker, no intermediate byte, no sub-parameter
    bool in_value = false;
    for (; end < line.size() && line[end] >= 0x30 && line[end] <= 0x3F; ++end) {
      char c = line[end];
      if (c >= '0' && c <= '9') {
        if (!in_value && parameters.count < kMostParameters)
          parameters.values[parameters.count++] = 0;
        in_value = true;
        int& value = parameters.values[parameters.count - 1];
        value = value >= kLargestParameter ? kLargestParameter : value * 10 + (c - '0');
      } else if (c == ';') {
        if (!in_value && parameters.count < kMostParameters)
          parameters.values[parameters.count++] = 0;
        in_value = false;
      } else {
        ours = false;
      }
    }
    for (; end < line.size() && line[end] >= 0x20 && line[end] <= 0x2F; ++end) ours = false;
    if (end >= line.size() || line[end] < 0x40 || line[end] > 0x7E) return end - at;
    if (ours) Act(line[end], parameters);
    return end + 1 - at;
  }

  void Act(char final, const Parameters& p) {
    int n = p.At(0, 1);
    switch (final) {
      case 'A':
        return screen_.MoveBy(-n, 0);
      case 'B':
        return screen_.MoveBy(n, 0);
      case 'C':
        return screen_.MoveBy(0, n);
      case 'D':
        return screen_.MoveBy(0, -n);
      case 'G':
        return screen_.ToColumn(n - 1);
      case 'H':
      case 'f':
        return screen_.MoveTo(n - 1, p.At(1, 1) - 1);
      case 'J':
        return screen_.EraseInDisplay(p.At(0, 0));
      case 'K':
        return screen_.EraseInLine(p.At(0, 0));
      case 'm':
        return SetColours(Sgr(p));
      case 's':
        return screen_.SaveCursor();
      case 'u':
        return screen_.RestoreCursor();
      default:
        return;
    }
  }

  Colours Sgr(const Parameters& p) const {
    Colours c = colours_;
    size_t count = p.count == 0 ? 1 : p.count;
    for (size_t i = 0; i < count; ++i) {
      int n = p.values[i];
      if (n == 38 || n == 48) {
        // Colours beyond the 16 a PC has: their own parameters are skipped, never read as
        // other settings.
        i += i + 1 < count && p.values[i + 1] == 5   ? 2
             : i + 1 < count && p.values[i + 1] == 2 ? 4
                                                     : 0;
        continue;
      }
      if (n == 0) c = Colours();
      if (n == 1) c.bold = true;
      if (n == 22) c.bold = false;
      if (n == 5 || n == 6) c.blink = true;
      if (n == 25) c.blink = false;
      if (n == 7) c.reverse = true;
      if (n == 27) c.reverse = false;
      if (n >= 30 && n <= 37) c.foreground = kAnsiToPc[n - 30];
      if (n == 39) c.foreground = 7;
      if (n >= 40 && n <= 47) c.background = kAnsiToPc[n - 40];
      if (n == 49) c.background = 0;
      if (n >= 90 && n <= 97) c.foreground = 8 | kAnsiToPc[n - 90];
      if (n >= 100 && n <= 107) c.background = 8 | kAnsiToPc[n - 100];
    }
    return c;
  }

  Screen& screen_;
  const MacroView& macros_;
  Colours colours_;
  uint8_t saved_attribute_ = kStartAttribute;
};

// Which of the lines are UTF-8.
std::vector<bool> LinesInUtf8(const std::vector<std::string_view>& lines, TextEncoding encoding) {
  std::vector<TextKind> kinds;
  bool any_utf8 = false, any_cp437 = false;
  for (std::string_view line : lines) {
    kinds.push_back(TextKindOf(line));
    any_utf8 |= kinds.back() == TextKind::kUtf8;
    any_cp437 |= kinds.back() == TextKind::kCp437;
  }
  std::vector<bool> utf8;
  for (TextKind kind : kinds) {
    bool by_context = kind == TextKind::kUtf8ByChance && any_utf8 && !any_cp437;
    utf8.push_back(encoding == TextEncoding::kAuto ? kind == TextKind::kUtf8 || by_context
                                                   : encoding == TextEncoding::kUtf8);
  }
  return utf8;
}

}  // namespace

Screen ReadOntoScreen(const std::string& bytes, TextEncoding encoding, const MacroView& macros) {
  std::string_view text(bytes);
  text = text.substr(0, text.find('\x1a'));
  // Each line's encoding is decided before anything is drawn, with the whole file in view.
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\r', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  std::vector<bool> utf8 = LinesInUtf8(lines, encoding);
  Screen screen;
  ScreenReader reader(screen, macros);
  for (size_t n = 0; n < lines.size(); ++n) {
    reader.ReadLine(lines[n], utf8[n]);
    // The line's own end, as it stands in the file.
    size_t end = static_cast<size_t>(lines[n].data() - text.data()) + lines[n].size();
    if (end < text.size()) reader.Control('\r');
    if (end + 1 < text.size() && text[end + 1] == '\n') reader.Control('\n');
  }
  return screen;
}
