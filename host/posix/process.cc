/*
 * Runs other programs as children and reports how they ended. RunChild gives the child two pipes
 * for its output, reads both until they close, and only then waits for the exit code;
 * RunChildInPlace leaves the streams alone and just waits. Both pass on `environ`, so a variable
 * must be set before the run that needs it. A stop request is passed on only in the piped run, as
 * a single SIGTERM.
 */
#include "host/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/posix/errors.h"
#include "host/stop_request.h"

extern char** environ;

namespace host {
namespace {

// Reads what is there from `fd` into `text`; false at its end.
bool Drain(int fd, std::string* text) {
  char bytes[4096];
  ssize_t got = read(fd, bytes, sizeof bytes);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // Zero bytes means that no write end is open any more; a real read error ends the stream the
  // same way.
  if (got <= 0) return false;
  text->append(bytes, static_cast<size_t>(got));
  return true;
}

// Collects both outputs until the child closes them; asks it to stop when we must.
void Collect(pid_t child, int out_fd, int err_fd, ChildResult* result) {
  bool asked_to_stop = false;
  int open_fds = 2;
  pollfd waits[3] = {
      {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {static_cast<int>(StopWakeHandle()), POLLIN, 0}};
  while (open_fds > 0) {
    if (StopRequested() && !asked_to_stop) {
      kill(child, SIGTERM);
      asked_to_stop = true;
    }
    // Nothing here empties the wake pipe, so after a stop it stays readable and would make each
    // poll return at once. It is watched only until the child has been told, and not at all while
    // its handle is negative.
    int watched = asked_to_stop || StopWakeHandle() < 0 ? 2 : 3;
    if (poll(waits, static_cast<nfds_t>(watched), -1) < 0 && errno != EINTR) return;
    for (int i = 0; i < 2; ++i) {
      if (waits[i].fd < 0 || waits[i].revents == 0) continue;
      if (!Drain(waits[i].fd, i == 0 ? &result->out : &result->err)) {
        // poll skips a negative descriptor, so the other output can still be read to its end.
        waits[i].fd = -1;
        --open_fds;
      }
    }
  }
}

// The argument vector of `program` run with `arguments`; points into `words`.
std::vector<char*> ArgumentVector(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// A child that exits with 3 gives 3; one ended by SIGTERM, signal 15, gives 128 + 15 = 143.
int WaitForChild(pid_t child, int* exit_code) {
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return MapError(errno, Side::kReading);
  }
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return 0;
}

}  // namespace

std::string OwnFolder() {
  char path[4096];
  // readlink adds no terminating zero, so the length bounds the string: "/a/bin/kvz" gives
  // "/a/bin/".
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  std::string self(path, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/') + 1);
}

std::string ExecutableName(const std::string& name) { return name; }

void SetEnvironment(const char* name, const char* value) { setenv(name, value, 1); }

int RunChild(const std::string& program, const std::vector<std::string>& arguments,
             ChildResult* result) {
  *result = ChildResult();
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return MapError(errno, Side::kReading);
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    int error = errno;
    close(out_pipe[0]);
    close(out_pipe[1]);
    return MapError(error, Side::kReading);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made as 1 and 2 stay open in the new program, while O_CLOEXEC closes the pipes' own
  // descriptors there.
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ArgumentVector(words);
  pid_t child;
  int spawn_error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our write ends must go before Collect: while they are open, the reads would never see the end.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawn_error == 0) Collect(child, out_pipe[0], err_pipe[0], result);
  close(out_pipe[0]);
  close(err_pipe[0]);
  if (spawn_error == EAGAIN) return kProcessLimitReached;
  // posix_spawn returns its error instead of setting errno.
  if (spawn_error != 0) return MapOpenError(spawn_error, program.c_str(), Side::kReading);
  return WaitForChild(child, &result->exit_code);
}

int RunChildInPlace(const std::string& program, const std::vector<std::string>& arguments,
                    int* exit_code) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ArgumentVector(words);
  pid_t child;
  int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) return MapOpenError(error, program.c_str(), Side::kReading);
  return WaitForChild(child, exit_code);
}

}  // namespace host
