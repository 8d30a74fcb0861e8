#pragma once

#include <string>

// The characters of a display file and of the host's settings as the renderings write them.

/// The entity a page writes for a character that HTML gives a meaning, or nullptr.
const char* Entity(char c);
/// Appends the board's character at `at` in `bytes` in UTF-8: a code page 437 byte as the PC
/// draws it, or with `utf8` a UTF-8 sequence (what is no UTF-8, or a forbidden code point,
/// as U+FFFD); gives the bytes it took.
size_t AppendBoardCharacter(std::string& out, const std::string& bytes, size_t at, bool utf8);
/// Appends text from the host (a setting, in UTF-8) for a page: entities for markup, and
/// U+FFFD for what is no UTF-8, for controls and for the other code points XML and HTML
/// forbid, so no byte passes unread.
void AppendUtf8(std::string& out, const std::string& text, int& column);
/// The same, fit for an attribute's value in double quotes (XML's and HTML's): quotes too
/// become an entity.
std::string AttributeText(const std::string& text);
/// A URL from a setting, fit for an `href` in double quotes: what a URL never holds (controls,
/// blanks, quotes, "<>\\^`{|}", bytes that are no UTF-8, forbidden code points) percent-encoded,
/// and "&" as an entity.
std::string UrlText(const std::string& url);
