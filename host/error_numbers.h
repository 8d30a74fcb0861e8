#pragma once

// Every error number the program carries. The positive ones are its I/O error numbers, as
// the DOS run-time reports them; the negative ones are answers of the host's calls that
// their callers act on, and never reach a report.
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

/// CreateExclusive and NameUnnamed: the name is taken already.
constexpr int kNameTaken = -1;
/// CreateUnnamed: the folder's file system has no unnamed files.
constexpr int kUnnamedUnsupported = -2;
/// WatchFolder: the host's limit of watched folders is reached.
constexpr int kWatchLimitReached = -3;
/// OpenChangeNotice: the host's limit of change notices is reached.
constexpr int kNoticeLimitReached = -4;
/// RunChild: the host refuses another process for now (the process or thread limit of the
/// user or the service).
constexpr int kProcessLimitReached = -5;

/// What a sysop can do about the host's limit that `error` says is reached, in the host's
/// own terms; nullptr for any other error. The watcher's hosts give it.
const char* LimitAdvice(int error);

}  // namespace host
