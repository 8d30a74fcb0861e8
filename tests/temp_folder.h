#pragma once

#include <string>

/// A fresh temporary folder, deleted with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  /// The folder's path with a trailing slash, ready to prefix file names.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
