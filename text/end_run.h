#pragma once

/// The last step of every run: drops an uncommitted output file and leaves the console in its
/// normal colours; gives `code` back, the exit code the program's main ends the process with.
int EndRun(int code);
