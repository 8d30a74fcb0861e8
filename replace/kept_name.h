#pragma once

#include <cstddef>

namespace replace {

/// Writes the name under which the old list waits while the new one takes its place: the
/// target's name with the extension "OLD" in the case of the target's (XFERS.PCB becomes
/// XFERS.OLD, xfers.pcb xfers.old); false when it does not fit.
bool KeptName(const char* target, char* kept, size_t size);

}  // namespace replace
