#pragma once

/// Answers "--help" or "--version", the one argument no BaseDir can be, on standard output
/// and ends the run with exit code 0; returns for every other argument list.
void AnswerUsualOptions(int argument_count, const char* const* arguments);
