#pragma once

namespace host {

/// The value of an environment variable, or nullptr when it is absent.
const char* LookUpEnvironment(const char* name);

}  // namespace host
