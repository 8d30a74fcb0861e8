#pragma once

/// Runs the whole program on the arguments after the program name; returns only through
/// the exit routine.
[[noreturn]] void RunProgram(int argument_count, const char* const* arguments);
