#pragma once

#include "settings/settings.h"

/// Shows the banner; unless exactly one argument was given, shows the usage line and gives
/// false with `*exit_code` 0, else keeps that argument as the settings' BaseDir.
bool ShowBanner(int argument_count, const char* const* arguments, Settings& settings,
                int* exit_code);
