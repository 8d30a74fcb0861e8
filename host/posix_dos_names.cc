#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "host/error_numbers.h"
#include "host/file_system.h"

// DOS-style names on a POSIX host: a backslash is a separator, a drive "X:" is the folder
// named by KVZ_DRIVE_X, and a part of the path that does not exist as written is matched
// without regard to case, as DOS would.
namespace host {
namespace {

bool Exists(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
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

// The entry of `folder` that equals `part` but for case; of several, the first in byte
// order. It has the same length as `part`.
bool FindCaseVariant(const char* folder, const char* part, char* found) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, part) != 0) continue;
    if (any && strcmp(entry->d_name, found) >= 0) continue;
    strcpy(found, entry->d_name);
    any = true;
  }
  closedir(dir);
  return any;
}

// Walks the path part by part and puts, in place, the case variant of each part that is
// missing as written; from the first part that has none, the rest stays as written.
void MatchCase(char* path) {
  for (char* part = path; *part != '\0';) {
    char* end = part + strcspn(part, "/");
    char after = *end;
    *end = '\0';
    bool found = true;
    if (end != part && !Exists(path)) {
      char variant[256];
      if (part == path) {
        found = FindCaseVariant(".", part, variant);
      } else if (part == path + 1) {
        found = FindCaseVariant("/", part, variant);
      } else {
        part[-1] = '\0';  // the folder holding this part, for a moment
        found = FindCaseVariant(path, part, variant);
        part[-1] = '/';
      }
      if (found) memcpy(part, variant, static_cast<size_t>(end - part));
    }
    *end = after;
    if (!found || after == '\0') return;
    part = end + 1;
  }
}

}  // namespace

int ResolveName(const char* name, char* host_name, size_t size) {
  int error = Substitute(name, host_name, size);
  if (error != 0) return error;
  if (!Exists(host_name)) MatchCase(host_name);
  return 0;
}

}  // namespace host
