#pragma once

// The host's keyboard break and termination signals.
namespace host {

/// Exit code of a run ended by Ctrl-C or Ctrl-Break.
constexpr int kInterruptedExitCode = 255;

/// Makes Ctrl-C end the run at once with "^C", code 255 and no temporary file left; a
/// request to terminate also cleans up. Signals that would kill a write are turned off.
void InstallInterruptHandlers();

}  // namespace host
