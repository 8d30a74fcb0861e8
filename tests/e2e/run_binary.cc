#include "tests/e2e/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {
namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string Variable(const char* name, const char* fallback = "") {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The run's own variables, PATH, and what a runner such as wine needs for itself.
std::vector<std::string> FullEnvironment(const Environment& environment) {
  std::vector<std::string> full = environment;
  full.push_back("PATH=" + Variable("PATH", "/usr/bin:/bin"));
  if (Variable("KVZ_RUNNER").empty()) return full;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string variable = *entry;
    if (variable.rfind("WINE", 0) == 0 || variable.rfind("HOME=", 0) == 0) full.push_back(variable);
  }
  return full;
}

// The command line: the runner first, when there is one.
std::vector<std::string> CommandFor(const std::string& program,
                                    const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  if (!Variable("KVZ_RUNNER").empty()) command.push_back(Variable("KVZ_RUNNER"));
  command.push_back(program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// A Windows build ends its screen lines in CR LF; the expectations are written with LF.
void NormaliseScreen(RunResult& result) {
  if (!TestingWindowsBuild()) return;
  for (size_t at = result.err.find("\r\n"); at != std::string::npos;
       at = result.err.find("\r\n", at)) {
    result.err.erase(at, 1);
    ++at;
  }
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Reads what is in a pipe now; false once it is closed.
bool ReadAvailable(int fd, std::string& sink) {
  for (;;) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      sink.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

// Reads both pipes while the program runs and what is left once it has ended. Helpers a
// runner starts (wine's services) may keep the pipes open long after: their end is not
// waited for.
int Drain(int pid, int out_fd, int err_fd, RunResult& result) {
  fcntl(out_fd, F_SETFL, O_NONBLOCK);
  fcntl(err_fd, F_SETFL, O_NONBLOCK);
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int status = 0;
  for (bool ended = false;;) {
    if (fds[0].fd >= 0 && !ReadAvailable(fds[0].fd, result.out)) fds[0].fd = -1;
    if (fds[1].fd >= 0 && !ReadAvailable(fds[1].fd, result.err)) fds[1].fd = -1;
    if (ended) break;
    if (fds[0].fd < 0 && fds[1].fd < 0) {
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    poll(fds, 2, 20);
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  close(out_fd);
  close(err_fd);
  return status;
}

}  // namespace

std::string BinaryPath() { return Variable("KVZ_BINARY", KVZ_BUILT_BINARY); }

std::string FaultyBinaryPath() { return Variable("KVZ_FAULTY_BINARY", KVZ_FAULTY_BINARY); }

std::string WatcherPath() { return Variable("KVZ_WATCH_BINARY", KVZ_WATCH_BINARY); }

std::string FaultyWatcherPath() {
  return Variable("KVZ_WATCH_FAULTY_BINARY", KVZ_WATCH_FAULTY_BINARY);
}

std::string ViewerPath() { return Variable("KVZ_VIEW_BINARY", KVZ_VIEW_BINARY); }

bool TestingWindowsBuild() { return Variable("KVZ_TARGET") == "windows"; }

Started Start(const std::vector<std::string>& arguments, const Environment& environment,
              const RunOptions& options) {
  std::string program = options.program.empty() ? BinaryPath() : options.program;
  std::vector<std::string> argv_strings = CommandFor(program, arguments);
  std::vector<std::string> env_strings = FullEnvironment(environment);
  std::vector<char*> argv = Pointers(argv_strings);
  std::vector<char*> envp = Pointers(env_strings);
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (options.file_size_limit >= 0) {
      rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                      static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.user >= 0 && (setgid(options.user) != 0 || setuid(options.user) != 0)) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  return Started{pid, out_pipe[0], err_pipe[0]};
}

RunResult Finish(Started& started) {
  RunResult result;
  int status = Drain(started.pid, started.out_fd, started.err_fd, result);
  result.exit_code = DecodeStatus(status);
  NormaliseScreen(result);
  return result;
}

// Wine's loader now and then fails to start a program: exit code 1 and not a byte on either
// stream (seen once in a clean-clone CI run, and in a fault sweep under load). Our programs
// say something whenever they end with a code other than 0, so that is the runner's failure,
// and the launch is tried again.
RunResult Run(const std::vector<std::string>& arguments, const Environment& environment,
              const RunOptions& options) {
  for (int launch = 1;; ++launch) {
    Started started = Start(arguments, environment, options);
    RunResult result = Finish(started);
    bool not_started = result.exit_code == 1 && result.out.empty() && result.err.empty();
    if (!not_started || Variable("KVZ_RUNNER").empty() || launch == 3) return result;
  }
}

RunResult RunOnTerminal(const std::vector<std::string>& arguments, const Environment& environment) {
  std::string program = BinaryPath();
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_strings = FullEnvironment(environment);
  std::vector<char*> argv = Pointers(argv_strings);
  std::vector<char*> envp = Pointers(env_strings);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // Standard output goes to a pipe-less sink so that only the screen reaches the terminal.
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  RunResult result;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      result.err.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has closed its side
    }
  }
  close(master);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = DecodeStatus(status);
  return result;
}

std::vector<std::string> FaultCallNames(const std::string& log) {
  std::vector<std::string> calls;
  std::istringstream lines(log);
  for (std::string text; std::getline(lines, text);) {
    std::istringstream words(text);
    std::string tag, number, call;
    if (words >> tag >> number >> call && tag == "fault-call") calls.push_back(call);
  }
  return calls;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void AppendFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot append to " + path);
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ShellOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  for (int c; (c = fgetc(pipe)) != EOF;) out += static_cast<char>(c);
  pclose(pipe);
  return out;
}

}  // namespace e2e
