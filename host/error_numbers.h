#pragma once

// The program's I/O error numbers, as the DOS run-time reports them.
namespace host {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;
constexpr int kInvalidNumber = 106;
/// A file that a power cut left could not be checked, since its drive could not be read (or
/// its entry written), and deleting it might free another file's clusters: nothing changed.
constexpr int kLeftFileUntrusted = 154;

}  // namespace host
