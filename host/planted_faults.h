#pragma once

#include "host/file_steps.h"

// The faults the test build plants on purpose (KVZ_FAULT_PLANT=word,word), each for a test
// that must catch it. Most take the place of one of the host's steps; the rest are read
// where the host keeps what they change.
namespace host {

/// `steps` with every fault that KVZ_FAULT_PLANT names in place; unchanged in other builds.
FileSteps WithPlantedFaults(const FileSteps& steps);

}  // namespace host
