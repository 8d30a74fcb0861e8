#include "display/cell_glyphs.h"

#include <cstdint>
#include <cstdio>

namespace {

// The arms of a box-drawing character, from its centre to the cell's edges: 0 none, 1 a
// single line, 2 a double one.
struct Arms {
  char32_t character;
  uint8_t up, down, left, right;
};

// The box-drawing characters of code page 437.
constexpr Arms kArms[] = {
    {U'│', 1, 1, 0, 0}, {U'┤', 1, 1, 1, 0}, {U'╡', 1, 1, 2, 0}, {U'╢', 2, 2, 1, 0},
    {U'╖', 0, 2, 1, 0}, {U'╕', 0, 1, 2, 0}, {U'╣', 2, 2, 2, 0}, {U'║', 2, 2, 0, 0},
    {U'╗', 0, 2, 2, 0}, {U'╝', 2, 0, 2, 0}, {U'╜', 2, 0, 1, 0}, {U'╛', 1, 0, 2, 0},
    {U'┐', 0, 1, 1, 0}, {U'└', 1, 0, 0, 1}, {U'┴', 1, 0, 1, 1}, {U'┬', 0, 1, 1, 1},
    {U'├', 1, 1, 0, 1}, {U'─', 0, 0, 1, 1}, {U'┼', 1, 1, 1, 1}, {U'╞', 1, 1, 0, 2},
    {U'╟', 2, 2, 0, 1}, {U'╚', 2, 0, 0, 2}, {U'╔', 0, 2, 0, 2}, {U'╩', 2, 0, 2, 2},
    {U'╦', 0, 2, 2, 2}, {U'╠', 2, 2, 0, 2}, {U'═', 0, 0, 2, 2}, {U'╬', 2, 2, 2, 2},
    {U'╧', 1, 0, 2, 2}, {U'╨', 2, 0, 1, 1}, {U'╤', 0, 1, 2, 2}, {U'╥', 0, 2, 1, 1},
    {U'╙', 2, 0, 0, 1}, {U'╘', 1, 0, 0, 2}, {U'╒', 0, 1, 0, 2}, {U'╓', 0, 2, 0, 1},
    {U'╫', 2, 2, 1, 1}, {U'╪', 1, 1, 2, 2}, {U'┘', 1, 0, 1, 0}, {U'┌', 0, 1, 0, 1},
};

// A line is 1/8 of an em thick, and a pixel at the least; a double line's two are 1/4 em apart,
// centre to centre.
constexpr const char* kThickness = "max(1px, 0.125em)";
constexpr const char* kOffsets[3][2] = {{}, {"0em"}, {"-0.125em", "0.125em"}};
// How far an arm reaches past the centre, so that it meets the lines across it whole.
constexpr const char* kReach[3] = {"0em", "0.0625em", "0.1875em"};

const Arms* ArmsOf(char32_t character) {
  for (const Arms& arms : kArms)
    if (arms.character == character) return &arms;
  return nullptr;
}

// A stripe of the text's colour, placed and sized in the cell.
std::string Stripe(const std::string& position, const std::string& size) {
  return "linear-gradient(currentColor,currentColor) " + position + " / " + size + " no-repeat";
}

// The stripes of one arm: `style` lines across, from `edge` to just past the centre.
void AppendArm(std::string& out, uint8_t style, const char* edge, bool vertical, uint8_t across) {
  for (int k = 0; k < style; ++k) {
    std::string offset = std::string("calc(50% + ") + kOffsets[style][k] + ")";
    std::string length = std::string("calc(50% + ") + kReach[across] + ")";
    if (!out.empty()) out += ",";
    out += vertical ? Stripe(offset + " " + edge, std::string(kThickness) + " " + length)
                    : Stripe(std::string(edge) + " " + offset, length + " " + kThickness);
  }
}

int Mix(int from, int to, int quarters) { return (from * (4 - quarters) + to * quarters) / 4; }

// `foreground` over `background` by `quarters` of 4, as a CSS colour ("#rrggbb" both).
std::string Blend(const char* foreground, const char* background, int quarters) {
  unsigned f[3] = {}, b[3] = {};
  std::sscanf(foreground, "#%02x%02x%02x", &f[0], &f[1], &f[2]);
  std::sscanf(background, "#%02x%02x%02x", &b[0], &b[1], &b[2]);
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", Mix(b[0], f[0], quarters) & 0xFF,
                Mix(b[1], f[1], quarters) & 0xFF, Mix(b[2], f[2], quarters) & 0xFF);
  return out;
}

}  // namespace

GlyphKind GlyphKindOf(char32_t character) {
  if (ArmsOf(character) != nullptr) return GlyphKind::kLines;
  switch (character) {
    case U'█':
    case U'▀':
    case U'▄':
    case U'▌':
    case U'▐':
    case U'░':
    case U'▒':
    case U'▓':
      return GlyphKind::kBlock;
    default:
      return GlyphKind::kText;
  }
}

std::string BlockBackground(char32_t character, const char* foreground, const char* background) {
  std::string f = foreground, b = background;
  switch (character) {
    case U'█':
      return f;
    case U'▀':
      return "linear-gradient(" + f + " 50%," + b + " 50%)";
    case U'▄':
      return "linear-gradient(" + b + " 50%," + f + " 50%)";
    case U'▌':
      return "repeating-linear-gradient(90deg," + f + " 0 0.5ch," + b + " 0.5ch 1ch)";
    case U'▐':
      return "repeating-linear-gradient(90deg," + b + " 0 0.5ch," + f + " 0.5ch 1ch)";
    case U'░':
      return Blend(foreground, background, 1);
    case U'▒':
      return Blend(foreground, background, 2);
    default:  // ▓
      return Blend(foreground, background, 3);
  }
}

std::string LinesClass(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "l%04X", static_cast<unsigned>(character));
  return name;
}

std::string LinesRule(char32_t character) {
  const Arms* arms = ArmsOf(character);
  if (arms == nullptr) return "";
  uint8_t across_vertical = arms->left > arms->right ? arms->left : arms->right;
  uint8_t across_horizontal = arms->up > arms->down ? arms->up : arms->down;
  std::string layers;
  AppendArm(layers, arms->up, "top", true, across_vertical);
  AppendArm(layers, arms->down, "bottom", true, across_vertical);
  AppendArm(layers, arms->left, "left", false, across_horizontal);
  AppendArm(layers, arms->right, "right", false, across_horizontal);
  std::string rule(".");
  rule += LinesClass(character);
  return rule + " { background: " + layers + "; }\n";
}
