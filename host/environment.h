#pragma once

namespace host {

/// The value of an environment variable, or nullptr when it is absent.
const char* LookUpEnvironment(const char* name);

/// The value of an environment variable as UTF-8 text, for text shown to people (a
/// board's name on a web page), or nullptr when it is absent. POSIX gives the bytes as
/// they are; Windows converts its own wide text.
const char* LookUpEnvironmentText(const char* name);

}  // namespace host
