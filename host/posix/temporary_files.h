#pragma once

// The files a stopped run may have left, and the number our temporary names take.
namespace host {

/// Calls `visit` with each regular file whose name fits the wildcard of `pattern`, and its
/// age in minutes.
void EachFileLike(const char* pattern, void* context,
                  void (*visit)(void* context, const char* name, long minutes_old));
/// Deletes a file a stopped run left.
int RemoveLeftFile(const char* name);
/// This process's number.
unsigned long ProcessNumber();

}  // namespace host
