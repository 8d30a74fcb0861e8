/*
 * Takes a macro apart at its colon, relying on the @ at each end being there.
 */
#include "display/macro_parts.h"

std::string MacroName(const std::string& macro) {
  std::string inside = macro.substr(1, macro.size() - 2);
  return inside.substr(0, inside.find(':'));
}

int MacroWidth(const std::string& macro) {
  size_t colon = macro.find(':');
  // One to three characters must stand between the colon and the closing @.
  if (colon == std::string::npos || colon + 2 >= macro.size() || colon + 5 < macro.size())
    return -1;
  int width = 0;
  for (size_t i = colon + 1; i + 1 < macro.size(); ++i) {
    if (macro[i] < '0' || macro[i] > '9') return -1;
    width = width * 10 + (macro[i] - '0');
  }
  return width;
}
