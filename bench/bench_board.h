#pragma once

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// The board the watcher's benchmarks run on, in a folder of its own: its board's file, whose
// line 46 names DOWNLOAD.TXT there, KVZ-XFER.CFG for ten entries and a template of ten rows.

/// Writes (or appends to) the file `name` in `folder`.
inline void WriteIn(const std::string& folder, const std::string& name, const std::string& bytes,
                    bool append = false) {
  std::ofstream out(folder + name, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << bytes;
}

/// The bytes of the file `name` in `folder`.
inline std::string ReadIn(const std::string& folder, const std::string& name) {
  std::ifstream in(folder + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Waits until the file `name` in `folder` names `user` before a blank (the list, the page)
/// or markup (the feed); it is replaced by a rename, so it is whole.
inline void WaitForUserIn(const std::string& folder, const std::string& name,
                          const std::string& user) {
  for (std::string bytes = ReadIn(folder, name);
       bytes.find(user + " ") == std::string::npos && bytes.find(user + "<") == std::string::npos;
       bytes = ReadIn(folder, name)) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

/// A new folder from the mkdtemp `pattern` with the board in it; its path, with a slash.
inline std::string MakeBenchBoard(std::string pattern) {
  std::string folder = std::string(mkdtemp(pattern.data())) + "/";
  std::string dat;
  for (int line = 1; line <= 45; ++line) dat += "LINE " + std::to_string(line) + "\r\n";
  WriteIn(folder, "PCBOARD.DAT", dat + folder + "DOWNLOAD.TXT\r\n");
  WriteIn(folder, "KVZ-XFER.CFG", "10\r\ndownload\r\nupload\r\n");
  std::string rows = "@X1F  The last ten transfers\r\n";
  for (int row = 0; row < 10; ++row) rows += "%DIR% %USER% %DATE% %TIME% %FILE%\r\n";
  WriteIn(folder, "kvz-xfer.pcb", rows + "@X07\r\n");
  return folder;
}
