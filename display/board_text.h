#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A board's text as Unicode. DOS boards write code page 437; the modern boards that run
// natively write UTF-8; a board carried over from one to the other holds both. A text that
// is valid UTF-8 and holds a multi-byte sequence is taken as UTF-8, anything else as code
// page 437: code page 437's letters (0x80 to 0xA5) are UTF-8's continuation bytes, so a
// name in code page 437 is almost never valid UTF-8.

/// How a board's bytes are read: by the rule above, or always one way.
enum class TextEncoding { kAuto, kCp437, kUtf8 };

/// The length of the UTF-8 sequence at `at` in `bytes` with its code point in `*code_point`,
/// or 0 where no valid sequence (no overlong form, no surrogate, nothing past U+10FFFF) starts.
size_t Utf8SequenceAt(std::string_view bytes, size_t at, uint32_t* code_point);

/// True for the code points that XML 1.0 and HTML forbid in text: controls other than tab,
/// LF and CR (C0, DEL and C1), surrogates and noncharacters.
bool IsForbiddenCodePoint(uint32_t code_point);

/// Appends `code_point` in UTF-8, or U+FFFD where it is forbidden.
void AppendCodePoint(std::string& out, uint32_t code_point);

/// What a text holds above ASCII.
enum class TextKind {
  kAscii,        ///< nothing above 127
  kCp437,        ///< bytes above 127 that are no valid UTF-8
  kUtf8,         ///< valid UTF-8 with a multi-byte sequence
  kUtf8ByChance  ///< valid UTF-8, but only as code page 437 art can be (see TextKindOf)
};

/// The kind of `text`. UTF-8 by chance: every multi-byte sequence is two bytes that are
/// both box or block characters in code page 437 (0xB0 to 0xDF) and stands in no word: no
/// byte above 127 right before or after it, and where an ASCII letter or digit is beside it,
/// it reads as no Latin letter. So "█░" (0xDB 0xB0) and "═╗" (0xCD 0xBB) are art at the end
/// of a line or after "red", and "ü" (0xC3 0xBC, "├╝") in "Jürgen" is a letter.
TextKind TextKindOf(std::string_view text);

/// Appends the board's character at `at` in `bytes` in UTF-8: a code page 437 byte as the PC
/// draws it, or with `utf8` a UTF-8 sequence (what is no UTF-8, or a forbidden code point,
/// as U+FFFD); gives the bytes it took.
size_t AppendBoardCharacter(std::string& out, std::string_view bytes, size_t at, bool utf8);

/// Whether a log's field is UTF-8: by its own bytes alone, as a log holds no art.
bool FieldIsUtf8(std::string_view field, TextEncoding encoding);
