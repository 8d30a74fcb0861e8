/*
 * Reads a token in one pass: sign, optional "$" for hex, then digits. The range is checked on the
 * whole magnitude before the low 16 bits are kept, and a refused token leaves the result
 * untouched.
 */
#include "text/integer_token.h"

namespace {

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseIntegerToken(const uint8_t* token, size_t length, int16_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < length && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int base = 10;
  if (i < length && token[i] == '$') {
    base = 16;
    ++i;
  }
  // A lone sign or "$" has no digits and is refused.
  if (i == length) return false;
  // The token has at most 32 characters, so stopping the sum above 2^31 keeps it exact
  // enough to tell the range.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t magnitude = 0;
  for (; i < length; ++i) {
    int digit = base == 16 ? HexDigit(token[i])
                           : (token[i] >= '0' && token[i] <= '9' ? token[i] - '0' : -1);
    if (digit < 0) return false;
    if (magnitude <= kLimit) magnitude = magnitude * base + digit;
  }
  // The negative side reaches one further: -2147483648 passes, 2147483648 does not.
  if (magnitude > (negative ? kLimit : kLimit - 1)) return false;
  // Keeping 16 bits wraps large values: 40000 comes out as -25536.
  int64_t signed_value = negative ? -magnitude : magnitude;
  *value =
      static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(signed_value) & 0xFFFF));
  return true;
}
