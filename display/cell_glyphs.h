#pragma once

#include <string>

// The box-drawing and block characters that a page draws itself, as xterm.js does, so that
// they tile without the gaps a font leaves between rows and cells.

/// The kinds of character a page draws.
enum class GlyphKind {
  kText,   ///< drawn by the font
  kBlock,  ///< a block or shade, drawn in the colours of the span it is in (a run of them)
  kLines,  ///< box-drawing lines, drawn by a class of its own, one cell a span
};

/// What kind `character` is.
GlyphKind GlyphKindOf(char32_t character);

/// The background of a run of the block or shade `character` in `foreground` on
/// `background` (CSS colours), for a style attribute.
std::string BlockBackground(char32_t character, const char* foreground, const char* background);

/// The class that draws the box-drawing `character` ("l2554"), and its rule for the page's
/// style sheet, drawn in the text's colour.
std::string LinesClass(char32_t character);
std::string LinesRule(char32_t character);
