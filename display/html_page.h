#pragma once

#include <string>

#include "display/screen.h"

// What the sysop's page and the public's page share: the page around the screen and the
// screen's grid.

/// The page up to and with its screen: titled by `title_html` and with `head_html` added to
/// its head (both written as HTML already), and `screen` as a grid of rows one cell high.
std::string PageWithScreen(const std::string& title_html, const std::string& head_html,
                           const Screen& screen);
