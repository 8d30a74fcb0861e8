#pragma once

#include <cstdint>

/// The UTF-8 text of a byte as a PC screen in code page 437 shows it; the control bytes
/// below 32 and 127 as their screen glyphs (1 is a smiling face, 27 a left arrow).
const char* Cp437ToUtf8(uint8_t byte);
