#pragma once

#include <cstdint>
#include <string>

// Text as the page and the feed write it: HTML's and XML's own characters as entities, and
// nothing that either forbids.

/// True for the ASCII that a URL never holds as it is: controls, blanks and "\"<>\\^`{|}".
bool NeverInUrl(uint8_t byte);
/// The entity a page writes for a character that HTML gives a meaning, or nullptr.
const char* Entity(char c);
/// Appends text from the host (a setting, in UTF-8) for a page: entities for markup, and
/// U+FFFD for what is no UTF-8, for controls and for the other code points XML and HTML
/// forbid, so no byte passes unread.
void AppendUtf8(std::string& out, const std::string& text);
/// The same, fit for an attribute's value in double quotes (XML's and HTML's): quotes too
/// become an entity.
std::string AttributeText(const std::string& text);
/// A URL from a setting, fit for an `href` in double quotes: what a URL never holds (controls,
/// blanks, quotes, "<>\\^`{|}", bytes that are no UTF-8, forbidden code points) percent-encoded,
/// and "&" as an entity.
std::string UrlText(const std::string& url);
