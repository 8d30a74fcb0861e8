/*
 * Forwards each file operation to a function pointer fetched from Calls() at the time of the call,
 * keeping no state here. Arguments and results pass through unchanged. Entries tested for null are
 * optional, with a fallback suited to the operation; the rest are called untested, so a host table
 * must fill them.
 */
#include "host/file_system.h"
#include "host/host_calls.h"

// The calls of file_system.h, each dispatched through the host table.
namespace host {

int OpenForReading(const char* name, FileHandle* handle) {
  return Calls().open_for_reading(name, handle);
}

int CreateExclusive(const char* name, FileHandle* handle) {
  return Calls().create_exclusive(name, handle);
}

int CreateUnnamed(const char* beside, FileHandle* handle) {
  // The negative answer cannot be mistaken for a positive I/O error number; *handle stays
  // unwritten.
  if (Calls().create_unnamed == nullptr) return kUnnamedUnsupported;
  return Calls().create_unnamed(beside, handle);
}

int NameUnnamed(FileHandle handle, const char* name) {
  if (Calls().name_unnamed == nullptr) return kUnnamedUnsupported;
  return Calls().name_unnamed(handle, name);
}

int ReadBytes(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) {
  return Calls().read_bytes(handle, buffer, count, got);
}

int ReadBytesAt(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  return Calls().read_bytes_at(handle, offset, buffer, count, got);
}

int WriteBytes(FileHandle handle, const uint8_t* bytes, size_t count) {
  return Calls().write_bytes(handle, bytes, count);
}

int Describe(FileHandle handle, FileKind* kind, uint64_t* size) {
  return Calls().describe(handle, kind, size);
}

int IdentifyFile(FileHandle handle, FileIdentity* identity) {
  // Absence must be a failure here, because *identity would otherwise be read without having been
  // filled.
  return Calls().identify == nullptr ? kDiskReadError : Calls().identify(handle, identity);
}

int CloseFile(FileHandle handle) { return Calls().close_file(handle); }

int FlushFile(FileHandle handle, const char* beside) { return Calls().flush_file(handle, beside); }

int FlushFolder(const char* file) {
  // Absence counts as success, so callers that stop on nonzero carry on; DosKeptCopyCalls also
  // puts this function in its table.
  return Calls().flush_folder == nullptr ? 0 : Calls().flush_folder(file);
}

void MarkForWriteOut(FileHandle handle) {
  if (Calls().mark_for_write_out != nullptr) Calls().mark_for_write_out(handle);
}

void AwaitWriteOut(const char* name, uint64_t length) {
  // With no result to return, a missing entry means no wait, and the caller cannot tell.
  if (Calls().await_write_out != nullptr) Calls().await_write_out(name, length);
}

int RenameOver(const char* from, const char* to) { return Calls().rename_over(from, to); }

void RemoveFile(const char* name) { Calls().remove_file(name); }

}  // namespace host
