#pragma once

/// The exit codes of a run besides the I/O error numbers that `IoStop` passes on.
enum ExitStatus {
  kExitSuccess = 0,        ///< the list was written, or the usage line was shown
  kExitAborted = 10,       ///< a setting or one of the files the program checks itself is missing
  kExitInterrupted = 255,  ///< Ctrl-C or Ctrl-Break
};
