#pragma once

/// Runs the whole program on the arguments after the program name; gives the exit code.
int RunProgram(int argument_count, const char* const* arguments);
