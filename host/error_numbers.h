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
/// A file that a power cut left may share its clusters with another, so that deleting it
/// could free that file's clusters: the disk needs CHKDSK /F (or fsck.fat) first.
constexpr int kLeftFileUntrusted = 154;

}  // namespace host
