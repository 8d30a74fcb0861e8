#pragma once

// Where the list is replaced: in one step where the host's rename can put a file over
// another safely, else by way of its kept copy (DOS, and Linux's FAT and exFAT).
namespace replace {

/// Moves `from` over `to`, so that at every moment one of the two names holds a whole list.
int PutInPlace(const char* from, const char* to);

}  // namespace replace
