/*
 * Reads and replaces whole files, with 0 for success and an error number otherwise. ReadWholeFile
 * gets its handle from OpenNamedFile and must close it. ReplaceWholeFile writes through
 * OutputTextFile, and Close gives the final result.
 */
#include "display/whole_file.h"

#include <memory>

#include "host/error_numbers.h"
#include "host/file_system.h"
#include "text/bounded_string.h"
#include "text/replaced_file.h"

int OpenNamedFile(const std::string& name, host::FileHandle* handle, uint64_t* size) {
  char host_name[host::kMaxHostName];
  int error = host::ResolveName(name.c_str(), host_name, sizeof host_name);
  if (error == 0) error = host::OpenForReading(host_name, handle);
  if (error != 0) return error;
  host::FileKind kind;
  error = host::Describe(*handle, &kind, size);
  if (error == 0 && kind == host::FileKind::kDirectory) error = host::kAccessDenied;
  // Other kinds report size 0, so ReadWholeFile reserves nothing for them and relies on its loop.
  if (error == 0 && kind != host::FileKind::kRegular) *size = 0;
  // The handle is already open here, and callers close it only after a 0.
  if (error != 0) host::CloseFile(*handle);
  return error;
}

int ReadWholeFile(const std::string& name, std::string* bytes) {
  host::FileHandle handle;
  uint64_t size = 0;
  int error = OpenNamedFile(name, &handle, &size);
  if (error != 0) return error;
  bytes->reserve(size);
  auto block = std::make_unique<uint8_t[]>(host::kReadBlockSize);
  // got starts at 1 to enter the loop; a read of 0 bytes ends it, so size is only a hint for
  // reserve.
  for (size_t got = 1; error == 0 && got > 0;) {
    error = host::ReadBytes(handle, block.get(), host::kReadBlockSize, &got);
    bytes->append(reinterpret_cast<const char*>(block.get()), got);
  }
  host::CloseFile(handle);
  return error;
}

int ReplaceWholeFile(const std::string& name, const std::string& bytes) {
  // A name that does not fit, or holds a NUL, is marked so, and OpenWrite refuses it.
  auto file = std::make_unique<OutputTextFile>();
  String255 target;
  target.Assign(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  int error = file->OpenWrite(target);
  if (error != 0) return error;
  error = file->WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (error != 0) {
    file->Abandon();
    return error;
  }
  return file->Close();
}
