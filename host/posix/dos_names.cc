#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "host/error_numbers.h"
#include "host/file_system.h"
#include "host/posix/errors.h"

// DOS-style names on a POSIX host: a backslash is a separator, a drive "X:" is the folder
// named by KVZ_DRIVE_X, and a part of the path that does not exist as written is matched
// without regard to case, as DOS would. A lookup that fails is an error of the open it
// serves: falling back to the name as written would create a second file beside the one
// the emulator sees.
namespace host {
namespace {

// Whether `path` exists. Only a missing name (or a file where a folder should be) means no.
int LookUp(const char* path, bool* exists) {
  struct stat info;
  *exists = false;
  if (Fault("lstat", EACCES)) return MapError(errno, Side::kReading);
  if (lstat(path, &info) == 0) {
    *exists = true;
    return 0;
  }
  return errno == ENOENT || errno == ENOTDIR ? 0 : MapError(errno, Side::kReading);
}

bool Append(char* out, size_t size, size_t* length, const char* text, size_t count) {
  if (*length + count >= size) return false;
  memcpy(out + *length, text, count);
  *length += count;
  out[*length] = '\0';
  return true;
}

// Puts the drive's folder in front and turns backslashes into slashes.
int Substitute(const char* name, char* out, size_t size) {
  size_t length = 0;
  out[0] = '\0';
  bool drive = ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':';
  if (drive) {
    char variable[] = "KVZ_DRIVE_X";
    variable[sizeof variable - 2] = static_cast<char>(name[0] & ~0x20);
    const char* root = getenv(variable);
    if (root == nullptr || *root == '\0') return kPathNotFound;
    if (!Append(out, size, &length, root, strlen(root))) return kPathNotFound;
    name += 2;
    if (*name != '\\' && *name != '/' && !Append(out, size, &length, "/", 1)) return kPathNotFound;
  }
  for (; *name != '\0'; ++name) {
    char c = *name == '\\' ? '/' : *name;
    if (!Append(out, size, &length, &c, 1)) return kPathNotFound;
  }
  return 0;
}

// Finds the entry of `folder` that equals `part` but for case; of several, the first in
// byte order. It has the same length as `part`. `*found` tells whether there is one.
int FindCaseVariant(const char* folder, const char* part, char* variant, bool* found) {
  *found = false;
  DIR* dir = Fault("opendir", EACCES) ? nullptr : opendir(folder);
  if (dir == nullptr) return MapError(errno, Side::kReading);
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = Fault("readdir", EIO) ? nullptr : readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) error = MapError(errno, Side::kReading);
      break;
    }
    if (strcasecmp(entry->d_name, part) != 0) continue;
    if (*found && strcmp(entry->d_name, variant) >= 0) continue;
    strcpy(variant, entry->d_name);
    *found = true;
  }
  closedir(dir);
  return error;
}

// Looks for the case variant of `part`, the last part of `path` so far, in its folder.
int FindVariantOfLastPart(char* path, char* part, char* variant, bool* found) {
  if (part == path) return FindCaseVariant(".", part, variant, found);
  if (part == path + 1) return FindCaseVariant("/", part, variant, found);
  part[-1] = '\0';  // the folder holding this part, for a moment
  int error = FindCaseVariant(path, part, variant, found);
  part[-1] = '/';
  return error;
}

// Walks the path part by part and puts, in place, the case variant of each part that is
// missing as written; from the first part that has none, the rest stays as written.
int MatchCase(char* path) {
  for (char* part = path; *part != '\0';) {
    char* end = part + strcspn(part, "/");
    char after = *end;
    *end = '\0';
    bool found = true;
    bool exists = true;
    int error = end != part ? LookUp(path, &exists) : 0;
    if (error == 0 && !exists) {
      char variant[256];
      error = FindVariantOfLastPart(path, part, variant, &found);
      if (error == 0 && found) memcpy(part, variant, static_cast<size_t>(end - part));
    }
    *end = after;
    if (error != 0) return error;
    if (!found || after == '\0') return 0;
    part = end + 1;
  }
  return 0;
}

}  // namespace

int ResolveName(const char* name, char* host_name, size_t size) {
  int error = Substitute(name, host_name, size);
  if (error != 0) return error;
  bool exists;
  error = LookUp(host_name, &exists);
  if (error != 0 || exists) return error;
  return MatchCase(host_name);
}

}  // namespace host
