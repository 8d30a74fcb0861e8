#include "replace/aside_file.h"

#include <cstring>

#include "host/error_numbers.h"
#include "replace/steps.h"
#include "replace/temporary_name.h"

namespace replace {
namespace {

constexpr int kTemporaryNameAttempts = 100;

// A name of our own beside the target, so that nodes running at the same time never touch
// each other's file. Registered before it exists, so that Ctrl-C right after removes it too.
template <typename Make>
int TryTemporaryNames(char (&temporary_name)[host::kMaxTemporaryName], const char* target_name,
                      Make make) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    if (!TemporaryName(target_name, attempt, temporary_name, sizeof temporary_name)) {
      return host::kPathNotFound;
    }
    host::RegisterTemporaryFile(temporary_name);
    int error = make(temporary_name);
    if (error == 0) return 0;
    host::ForgetTemporaryFile();
    if (error != host::kNameTaken) return error;
  }
  return host::kAccessDenied;
}

}  // namespace

int AsideFile::Open(const char* target, uint8_t* scratch, size_t size) {
  size_t length = std::strlen(target);
  if (length >= sizeof target_name_) return host::kPathNotFound;
  std::memcpy(target_name_, target, length + 1);
  written_ = 0;
  int error = Steps().settle_left_files(target_name_, scratch, size);
  if (error != 0) return error;
  // A file without a name leaves nothing behind, whatever kills the run before the end.
  error = host::CreateUnnamed(target_name_, &handle_);
  unnamed_ = error == 0;
  if (error == host::kUnnamedUnsupported) error = CreateNamed();
  return error;
}

int AsideFile::CreateNamed() {
  return TryTemporaryNames(temporary_name_, target_name_, [this](const char* temporary_name) {
    int error = host::CreateExclusive(temporary_name, &handle_);
    if (error == 0) host::MarkForWriteOut(handle_);
    return error;
  });
}

int AsideFile::NameTemporaryFile() {
  return TryTemporaryNames(temporary_name_, target_name_, [this](const char* temporary_name) {
    return host::NameUnnamed(handle_, temporary_name);
  });
}

int AsideFile::Write(const uint8_t* bytes, size_t count) {
  int error = host::WriteBytes(handle_, bytes, count);
  written_ += count;
  return error;
}

// The data on the disk before the name: a cut after the rename finds a whole file under it.
int AsideFile::Commit() {
  int error = host::FlushFile(handle_, target_name_);
  if (error == 0 && unnamed_) error = NameTemporaryFile();
  int close_error = host::CloseFile(handle_);
  if (error == 0) error = close_error;
  if (error == 0 && !unnamed_) host::AwaitWriteOut(temporary_name_, written_);
  if (error == 0) error = Steps().put_in_place(temporary_name_, target_name_);
  if (error != 0) {
    host::RemoveTemporaryFile();
    return error;
  }
  host::ForgetTemporaryFile();
  return host::FlushFolder(target_name_);
}

void AsideFile::Abandon() {
  host::CloseFile(handle_);
  if (!unnamed_) host::RemoveTemporaryFile();
}

}  // namespace replace
