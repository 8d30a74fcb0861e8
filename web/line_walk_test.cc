#include "web/line_walk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "host/file_system.h"
#include "tests/temp_folder.h"

namespace {

// The lines of `text` by the DOS rules, read forward: "start:bytes" a line, newest first.
std::string ForwardLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size() || (at == 0 && text.empty());) {
    size_t end = text.find('\r', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(std::to_string(at) + ":" + text.substr(at, std::min<size_t>(end - at, 255)));
    at = end + 1;
    if (at < text.size() && text[at] == '\n') ++at;
    if (at >= text.size()) break;
  }
  std::string shown;
  for (size_t n = lines.size(); n-- > 0;) shown += lines[n] + "|";
  return shown;
}

// The same lines as a walk back from `end` gives them.
std::string WalkedLines(const std::string& path, uint64_t end) {
  char host_name[host::kMaxHostName];
  host::FileHandle file;
  if (host::ResolveName(path.c_str(), host_name, sizeof host_name) != 0 ||
      host::OpenForReading(host_name, &file) != 0)
    return "no file";
  LineWalk walk(file, end);
  std::string shown, line;
  uint64_t start = 0;
  int error = 0;
  while (walk.Older(&start, &line, &error)) shown += std::to_string(start) + ":" + line + "|";
  host::CloseFile(file);
  return error != 0 ? "error " + std::to_string(error) : shown;
}

// Random texts of the bytes the rules are about, and lines longer than a line holds and
// than a walk's block: walked back, the lines a forward read finds, newest first.
TEST(LineWalk, GivesTheLinesAForwardReadFindsNewestFirst) {
  TempFolder folder;
  const std::string path = folder.path() + "LOG";
  const char* const pieces[] = {"\r", "\n", "\r\n", "(U),", "x", "\n\r", "\r\r\n"};
  std::srand(5);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int n = 0; n < 40; ++n) text += pieces[std::rand() % 7];
    if (round % 10 == 0) text.insert(text.size() / 2, 70000 + std::rand() % 1000, 'L');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text << "after the text";
    EXPECT_EQ(WalkedLines(path, text.size()), ForwardLines(text)) << round;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "";
  EXPECT_EQ(WalkedLines(path, 0), "0:|");
}

}  // namespace
