#pragma once

#include <cstddef>
#include <cstdint>

/// The longest integer token a text is read for; a longer one is truncated there.
constexpr size_t kMaxTokenLength = 32;

/// Checks a token: an optional sign, then decimal digits or "$" and hex digits, within
/// the 32-bit range. Gives the low 16 bits as a signed value, or false.
bool ParseIntegerToken(const uint8_t* token, size_t length, int16_t* value);
