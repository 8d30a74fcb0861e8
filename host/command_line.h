#pragma once

// The host's command line as the program's arguments.
namespace host {

/// Most arguments the program keeps; it needs only to tell one from any other number.
constexpr int kMaxArguments = 16;

/// The arguments after the program's name: runs of characters above code 32 in the command
/// tail where the host keeps one (Windows), else the ones the host split (POSIX). Gives
/// their number, which may exceed kMaxArguments; `arguments` holds the first of them.
int CommandLineArguments(int argc, char** argv, const char* (&arguments)[kMaxArguments]);

}  // namespace host
