#pragma once

/// The one way out of the program: drops an uncommitted output file, leaves the console
/// in its normal colours and ends the process with `code`.
[[noreturn]] void EndProgram(int code);
