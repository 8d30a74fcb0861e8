#pragma once

#include <cstdint>

#include "text/bounded_string.h"

/// Where an I/O step sits in the program: the pair the run-time report shows, and what
/// the step was doing, said in words for the console (nullptr: say what the error means).
struct IoSite {
  uint16_t segment;
  uint16_t offset;
  const char* failure;
};

/// What an error number means, in a few words ("file not found").
const char* ErrorMeaning(int number);

/// Reports "Runtime error NNN at SSSS:OOOO." on standard output and names the file and the
/// failure on the console; gives `number`, the exit code the run ends with.
int IoStop(int number, const IoSite& site, const String255& file_name);
