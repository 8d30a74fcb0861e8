#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

/// Writes a transfer log of realistic lines, about `bytes` long, waits until it is on the
/// disk and reads it through twice, so that timing starts from a settled page cache.
inline void WriteTransferLog(const std::string& path, long long bytes) {
  static const char* kUsers[] = {"JOHN DOE", "MARY SMITH", "ERIK LARSSON", "SYSOP", "ANNA KOVACS"};
  static const char* kFiles[] = {"GAME.ZIP", "PKZ204G.EXE", "TELIX351.ZIP", "DOOM19S.ZIP",
                                 "NEWS0896.TXT"};
  std::string block;
  for (int i = 0; block.size() < (1 << 20); ++i) {
    char line[128];
    int n = std::snprintf(line, sizeof line, "%s,%s,%02d-%02d-96,%02d:%02d,%s,Z,%d,%d\r\n",
                          i % 5 == 0 ? "(U)" : "(D)", kUsers[i % 5], 1 + i % 12, 1 + i % 28, i % 24,
                          i % 60, kFiles[(i / 5) % 5], i % 3, 900 + i % 2500);
    block.append(line, static_cast<size_t>(n));
  }
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (long long written = 0; written < bytes; written += static_cast<long long>(block.size())) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fsync(fd);
  static char buffer[1 << 20];
  for (int pass = 0; pass < 2; ++pass) {
    for (off_t offset = 0; pread(fd, buffer, sizeof buffer, offset) > 0; offset += sizeof buffer) {
    }
  }
  close(fd);
}
