/*
 * Runs other programs and waits for them, either collecting their output through two pipes or
 * letting them share this process's console. Both ways build the command line with CommandLine,
 * start the child and leave the waiting, the exit code and the closing of the process handles to
 * Finish. RunChild empties the pipes before it calls Finish, since a child facing a full pipe
 * would never end.
 */
#include "host/process.h"

#include <windows.h>

#include "host/windows/errors.h"

namespace host {
namespace {

// The command line: the program quoted, then the arguments, which hold no blanks.
std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  // Only the program is quoted: an argument with a blank would reach the child as two.
  std::string line = "\"" + program + "\"";
  for (const std::string& argument : arguments) line += " " + argument;
  return line;
}

// Moves what a pipe holds into `text`; false once the child has closed it.
bool Drain(HANDLE pipe, std::string* text) {
  DWORD available = 0;
  // Looking first keeps ReadFile from blocking on an empty pipe while the child waits for room in
  // the other one.
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  while (available > 0) {
    char bytes[4096];
    DWORD got = 0;
    // 5000 waiting bytes are read as 4096 and then 904.
    DWORD want = available < sizeof bytes ? available : sizeof bytes;
    if (!ReadFile(pipe, bytes, want, &got, nullptr) || got == 0) return false;
    text->append(bytes, got);
    available -= got;
  }
  return true;
}

int Finish(PROCESS_INFORMATION& process, int* exit_code) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  *exit_code = static_cast<int>(code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return 0;
}

}  // namespace

std::string OwnFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string self(path, length);
  // Keeps the last separator, so a file name can be appended directly: "C:\bin\tool.exe" gives
  // "C:\bin\". Without a separator, npos + 1 wraps to 0 and the result is empty.
  return self.substr(0, self.find_last_of("\\/") + 1);
}

std::string ExecutableName(const std::string& name) { return name + ".exe"; }

void SetEnvironment(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

int RunChild(const std::string& program, const std::vector<std::string>& arguments,
             ChildResult* result) {
  *result = ChildResult();
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0))
    return MapError(GetLastError(), Side::kReading);
  if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
    DWORD error = GetLastError();
    CloseHandle(out_read);
    CloseHandle(out_write);
    return MapError(error, Side::kReading);
  }
  // The pipes were made inheritable for the child's sake, but the reading ends are this process's
  // alone.
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process = {};
  std::string line = CommandLine(program, arguments);
  BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  // Saved at once, as the calls below may change the last error.
  DWORD start_error = GetLastError();
  // The child has its own copies. While this process held a writing end, the pipes would never
  // count as closed and the loop below would not end.
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (started) {
    // A build takes milliseconds: looking at the pipes now and then costs nothing when idle.
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
      if (out_open) out_open = Drain(out_read, &result->out);
      if (err_open) err_open = Drain(err_read, &result->err);
      // Pauses up to 5 ms, less if the child ends. The loop goes by the pipes and not by the
      // process, so output written just before the end is still collected.
      if (out_open || err_open) WaitForSingleObject(process.hProcess, 5);
    }
  }
  CloseHandle(out_read);
  CloseHandle(err_read);
  if (!started) return MapError(start_error, Side::kReading);
  return Finish(process, &result->exit_code);
}

int RunChildInPlace(const std::string& program, const std::vector<std::string>& arguments,
                    int* exit_code) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string line = CommandLine(program, arguments);
  // The child inherits the handles, but with no pipes its output goes wherever this process's own
  // goes.
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return MapError(GetLastError(), Side::kReading);
  }
  return Finish(process, exit_code);
}

}  // namespace host
