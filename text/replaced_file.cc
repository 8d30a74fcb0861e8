#include "text/replaced_file.h"

#include <cstring>

#include "host/error_numbers.h"
#include "text/host_name.h"
#include "text/read_block.h"

namespace {

constexpr int kTemporaryNameAttempts = 100;

}  // namespace

int ReplacedFile::OpenWrite(const String255& name) {
  if (open_) Close();
  name_ = name;
  int error = ToHostName(name, target_name_);
  if (error != 0) return error;
  // The write block holds nothing yet: the look at the drive may use it.
  error = host::SettleLeftFiles(target_name_, buffer_, buffer_size_);
  if (error != 0) return error;
  // A file without a name leaves nothing behind, whatever kills the run before the end.
  error = host::CreateUnnamed(target_name_, &handle_);
  unnamed_ = error == 0;
  if (error == host::kUnnamedUnsupported) error = CreateNamed();
  if (error != 0) return error;
  open_ = true;
  pending_ = 0;
  written_ = 0;
  return 0;
}

// A name of our own beside the target, so that nodes running at the same time never touch
// each other's file. Registered before it exists, so that Ctrl-C right after removes it too.
namespace {

template <typename Make>
int TryTemporaryNames(char (&temporary_name)[host::kMaxTemporaryName], const char* target_name,
                      Make make) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    if (!host::TemporaryName(target_name, attempt, temporary_name, sizeof temporary_name)) {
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

int ReplacedFile::CreateNamed() {
  return TryTemporaryNames(temporary_name_, target_name_, [this](const char* temporary_name) {
    int error = host::CreateExclusive(temporary_name, &handle_);
    if (error == 0) host::MarkForWriteOut(handle_);
    return error;
  });
}

int ReplacedFile::NameTemporaryFile() {
  return TryTemporaryNames(temporary_name_, target_name_, [this](const char* temporary_name) {
    return host::NameUnnamed(handle_, temporary_name);
  });
}

// Stores what is pending, forces it to the disk and moves it over the target; the folder
// is forced too, so that the rename survives a power cut.
// Stores what is pending, forces it to the disk and moves it over the target; the folder
// is forced too, so that the rename survives a power cut.
int ReplacedFile::Commit() {
  int error = Flush();
  if (error == 0) error = host::FlushFile(handle_, target_name_);
  if (error == 0 && unnamed_) error = NameTemporaryFile();
  int close_error = host::CloseFile(handle_);
  if (error == 0) error = close_error;
  if (error == 0 && !unnamed_) host::AwaitWriteOut(temporary_name_, written_);
  if (error == 0) error = host::RenameOver(temporary_name_, target_name_);
  if (error != 0) {
    host::RemoveTemporaryFile();
    return error;
  }
  host::ForgetTemporaryFile();
  return host::FlushFolder(target_name_);
}

int ReplacedFile::Flush() {
  int error = host::WriteBytes(handle_, buffer_, pending_);
  written_ += pending_;
  pending_ = 0;
  return error;
}

int ReplacedFile::WriteLine(const String255& text) {
  static const uint8_t kLineEnd[2] = {kCarriageReturn, kLineFeed};
  size_t length = static_cast<size_t>(text.Length());
  if (pending_ + length + 2 > buffer_size_) {
    int error = Flush();
    if (error != 0) return error;
  }
  std::memcpy(buffer_ + pending_, text.Bytes(), length);
  std::memcpy(buffer_ + pending_ + length, kLineEnd, 2);
  pending_ += length + 2;
  return 0;
}

int ReplacedFile::WriteBytes(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    if (pending_ == buffer_size_) {
      int error = Flush();
      if (error != 0) return error;
    }
    size_t take = count < buffer_size_ - pending_ ? count : buffer_size_ - pending_;
    std::memcpy(buffer_ + pending_, bytes, take);
    pending_ += take;
    bytes += take;
    count -= take;
  }
  return 0;
}

void ReplacedFile::Abandon() {
  if (!open_) return;
  open_ = false;
  host::CloseFile(handle_);
  if (!unnamed_) host::RemoveTemporaryFile();
}

int ReplacedFile::Close() {
  if (!open_) return 0;
  open_ = false;
  return Commit();
}
