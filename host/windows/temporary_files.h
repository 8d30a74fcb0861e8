#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

/// SettleLeftFiles on Windows: our temporary files an hour old.
int SettleTemporaryFiles(const char* target, uint8_t* scratch, size_t size);

}  // namespace host
