/*
 * Cuts a display file's bytes at the first Ctrl-Z and into lines, settles for each line whether it
 * is UTF-8, and splits it into pieces. One LineParser reads the lines in order, as its current and
 * saved attributes carry over from each line to the next. At an "@" it tries Code, at an escape
 * Sequence; each returns the number of bytes it took, and 0 makes that one byte plain text.
 */
#include "display/display_file.h"

namespace {

constexpr char kEscape = 27;
// Counts the characters between the @ signs: the scan in Code stops after 24, so a name of 26
// letters stays text.
constexpr size_t kLongestMacro = 24;

// Lower-case digits give -1 too, which is why "@X1f" stays text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// PC colour numbers in ANSI order (ANSI 1 is red, PC 1 is blue).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The attribute after the parameters of an ANSI colour sequence.
uint8_t ApplyColourSequence(const std::string& parameters, uint8_t attribute) {
  int foreground = attribute & 0x0F, background = attribute >> 4;
  size_t at = 0;
  // The body runs at least once and again after a final ";", so an empty parameter counts as 0:
  // "ESC[m" resets the colours, and so does the end of "1;".
  do {
    size_t end = parameters.find(';', at);
    if (end == std::string::npos) end = parameters.size();
    int n = 0;
    // Stops growing once past 1000, so a long run of digits cannot overflow. Sequence lets only
    // digits and ";" through to here.
    for (size_t i = at; i < end; ++i) n = n > 1000 ? n : n * 10 + (parameters[i] - '0');
    if (n == 0) foreground = 7, background = 0;
    if (n == 1) foreground |= 8;
    if (n == 22) foreground &= 7;
    if (n == 5) background |= 8;
    if (n == 25) background &= 7;
    // Keeps the bright bit that an earlier 1 set: from 07, "1;34" makes the foreground 15, then 8
    // | 1, which gives attribute 09.
    if (n >= 30 && n <= 37) foreground = (foreground & 8) | kAnsiToPc[n - 30];
    if (n == 39) foreground = 7;
    if (n >= 40 && n <= 47) background = (background & 8) | kAnsiToPc[n - 40];
    if (n == 49) background = 0;
    if (n >= 90 && n <= 97) foreground = 8 | kAnsiToPc[n - 90];
    if (n >= 100 && n <= 107) background = 8 | kAnsiToPc[n - 100];
    at = end + 1;
  } while (at <= parameters.size());
  return static_cast<uint8_t>(background << 4 | foreground);
}

// Reads the line's pieces, keeping the attribute across lines as the board does.
class LineParser {
 public:
  DisplayLine Parse(const std::string& line) {
    DisplayLine pieces;
    for (size_t at = 0; at < line.size();) {
      size_t used = line[at] == '@'       ? Code(line, at, pieces)
                    : line[at] == kEscape ? Sequence(line, at, pieces)
                                          : 0;
      if (used == 0) {
        Text(pieces, line[at]);
        used = 1;
      }
      at += used;
    }
    return pieces;
  }

 private:
  void Text(DisplayLine& pieces, char c) {
    // Neighbouring text bytes join one piece; a piece of another kind ends the run.
    if (pieces.empty() || pieces.back().kind != Piece::Kind::kText) pieces.push_back({});
    pieces.back().bytes += c;
  }

  void SetAttribute(DisplayLine& pieces, uint8_t attribute) {
    current_ = attribute;
    pieces.push_back({Piece::Kind::kAttribute, "", attribute});
  }

  // An @X code or a macro at `at`: the bytes it takes, or 0 for a plain "@".
  size_t Code(const std::string& line, size_t at, DisplayLine& pieces) {
    if (line.compare(at, 2, "@X") == 0 && at + 3 < line.size() && HexDigit(line[at + 2]) >= 0 &&
        HexDigit(line[at + 3]) >= 0) {
      uint8_t attribute =
          static_cast<uint8_t>(HexDigit(line[at + 2]) << 4 | HexDigit(line[at + 3]));
      // 00 and FF are commands here, not colours. Saving adds no piece, and restoring leaves
      // saved_ as it is, so "@XFF" can be repeated; before a save it gives the start attribute.
      if (attribute == 0x00) {
        saved_ = current_;
      } else {
        SetAttribute(pieces, attribute == 0xFF ? saved_ : attribute);
      }
      return 4;
    }
    size_t end = at + 1;
    while (end < line.size() && end - at <= kLongestMacro &&
           ((line[end] >= 'A' && line[end] <= 'Z') || (line[end] >= '0' && line[end] <= '9') ||
            line[end] == ':' || line[end] == '_')) {
      ++end;
    }
    // An empty name, a missing closing "@" or a first character below "A" (a digit or ":") makes
    // only the opening "@" text. Parsing goes on right after it, so in "@1@USER@" the second "@"
    // still opens a macro.
    if (end == at + 1 || end >= line.size() || line[end] != '@' || line[at + 1] < 'A') return 0;
    pieces.push_back({Piece::Kind::kMacro, line.substr(at, end + 1 - at), current_});
    return end + 1 - at;
  }

  // An ANSI sequence at `at` that only colours or moves the cursor: the bytes it takes, or 0.
  size_t Sequence(const std::string& line, size_t at, DisplayLine& pieces) {
    if (at + 1 >= line.size() || line[at + 1] != '[') return 0;
    size_t end = at + 2;
    while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == ';')) {
      ++end;
    }
    // The longest sequence taken is 33 bytes, its final letter included.
    if (end >= line.size() || end - at > 32) return 0;
    char final = line[end];
    std::string parameters = line.substr(at + 2, end - at - 2);
    if (final == 'm') {
      SetAttribute(pieces, ApplyColourSequence(parameters, current_));
    } else if (std::string("ABCDEFGHfsu").find(final) != std::string::npos) {
      pieces.push_back({Piece::Kind::kCursor, line.substr(at, end + 1 - at), current_});
    } else {
      return 0;  // clearing, key remapping and the rest are shown, never run
    }
    return end + 1 - at;
  }

  uint8_t current_ = kStartAttribute;
  uint8_t saved_ = kStartAttribute;
};

// Which of the lines are UTF-8.
std::vector<bool> LinesInUtf8(const std::vector<std::string>& lines, TextEncoding encoding) {
  // Every line is classed before one is judged, because a later line can still decide a
  // kUtf8ByChance line.
  std::vector<TextKind> kinds;
  bool any_utf8 = false, any_cp437 = false;
  for (const std::string& line : lines) {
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

std::vector<DisplayLine> ParseDisplayFile(const std::string& bytes, TextEncoding encoding) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> texts;
  // A CR at the very end adds no empty line after it: "a\r\n" is one line, "\r\n\r\n" two empty
  // ones.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\r', at);
    if (end == std::string::npos) end = text.size();
    texts.push_back(text.substr(at, end - at));
    at = end + 1;
    // Only an LF right after the CR is skipped; a lone LF stays in its line. Without a last CR,
    // `at` is now one past the size, hence the check.
    if (at < text.size() && text[at] == '\n') ++at;
  }
  std::vector<bool> utf8 = LinesInUtf8(texts, encoding);
  std::vector<DisplayLine> lines;
  LineParser parser;
  for (size_t n = 0; n < texts.size(); ++n) {
    lines.push_back(parser.Parse(texts[n]));
    for (Piece& piece : lines.back()) piece.utf8 = utf8[n];
  }
  return lines;
}
