#pragma once

#include "text/bounded_string.h"

/// The program's version as its title shows it: two, a full stop and two letters O.
extern String255 Version;

/// Shows the banner; ends the run with the usage line unless exactly one argument was
/// given, and keeps that argument as BaseDir.
void ShowBanner(int argument_count, const char* const* arguments);
