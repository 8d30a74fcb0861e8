#pragma once

#include <string>

// The parts of a board macro as a display file writes it: "@BOARDNAME:30@".

/// A macro's name without its @ signs and its parameter: "DELAY" of "@DELAY:20@".
std::string MacroName(const std::string& macro);
/// The width a macro asks for, as in "@BOARDNAME:30@", or -1 for none.
int MacroWidth(const std::string& macro);
