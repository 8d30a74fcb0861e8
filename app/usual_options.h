#pragma once

/// Answers "--help" or "--version", the one argument no BaseDir can be, on standard output:
/// then false, and the run ends with exit code 0. True for every other argument list.
bool AnswerUsualOptions(int argument_count, const char* const* arguments);
