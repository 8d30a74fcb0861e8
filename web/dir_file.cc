#include "web/dir_file.h"

#include <algorithm>
#include <cstring>

#include "display/whole_file.h"
#include "host/file_system.h"

namespace {

constexpr size_t kNameColumns = 12;
constexpr size_t kSizeEnd = 21;  // the size's last column
constexpr size_t kDateStart = 23, kDateEnd = 31;
constexpr size_t kDescriptionStart = 33;

bool Digit(char c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// "MM-DD-YY" at `at`.
bool IsDate(std::string_view line, size_t at) {
  for (size_t k = 0; k < 8; ++k)
    if (k == 2 || k == 5 ? line[at + k] != '-' : !Digit(line[at + k])) return false;
  return true;
}

// The size of a file's line, whose name is known to be wanted; false where the line is no
// file's line after all.
bool FileSize(std::string_view line, uint64_t* size) {
  if (line.size() < kDateEnd) return false;
  std::string_view size_text = Trimmed(line.substr(kNameColumns, kSizeEnd - kNameColumns));
  if (size_text.empty() || line[kSizeEnd - 1] == ' ' ||
      !std::all_of(size_text.begin(), size_text.end(), Digit) || !IsDate(line, kDateStart))
    return false;
  *size = 0;
  for (char c : size_text) *size = *size * 10 + static_cast<uint64_t>(c - '0');
  return true;
}

// The name a line begins with, in upper case, as far as the name's columns go.
std::string_view NameOf(std::string_view line, char (&name)[kNameColumns]) {
  size_t length = 0;
  while (length < kNameColumns && length < line.size() && line[length] != ' ') {
    name[length] = Upper(line[length]);
    ++length;
  }
  return {name, length};
}

// The description's own text from `at` on, as much as a line of it keeps.
std::string DescriptionText(std::string_view line, size_t at) {
  std::string_view text = at < line.size() ? Trimmed(line.substr(at)) : std::string_view();
  return std::string(text.substr(0, kLongestDescriptionLine));
}

}  // namespace

std::string DirName(std::string_view file) {
  size_t slash = file.find_last_of("/\\:");
  std::string name(slash == std::string_view::npos ? file : file.substr(slash + 1));
  std::transform(name.begin(), name.end(), name.begin(), Upper);
  return name;
}

namespace {

// The lines of a DIR file, taken one at a time, into the listings of the wanted names.
class DirScan {
 public:
  DirScan(const std::vector<std::string>& wanted, std::map<std::string, DirListing>* found)
      : sorted_(wanted), found_(found) {
    std::sort(sorted_.begin(), sorted_.end());
  }

  void Line(std::string_view line) {
    size_t first = line.find_first_not_of(' ');
    // Most lines go on with a description no one wants: told by their first byte.
    if (open_ == nullptr && first != 0) return;
    if (first != std::string_view::npos && line[first] == '|') {
      if (open_ != nullptr && open_->description.size() < kMostDescriptionLines)
        open_->description.push_back(DescriptionText(line, first + 1));
      return;
    }
    // A file's line, or the sysop's own text: either ends the description above.
    open_ = nullptr;
    if (first != 0) return;
    char buffer[kNameColumns];
    std::string_view name = NameOf(line, buffer);
    uint64_t size = 0;
    if (!std::binary_search(sorted_.begin(), sorted_.end(), name) || !FileSize(line, &size) ||
        found_->count(std::string(name)) != 0)
      return;
    open_ = &(*found_)[std::string(name)];
    open_->size = size;
    open_->description.push_back(DescriptionText(line, kDescriptionStart));
  }

 private:
  std::vector<std::string> sorted_;
  std::map<std::string, DirListing>* found_;
  DirListing* open_ = nullptr;  // the listing that a "|" line goes on with, or none
};

// Gives each whole line of `text` to `scan` by the DOS rules; the bytes after the last
// line end, which a next block may go on with, are left: their offset in `*left`. With
// `last`, they are the text's last line.
void TakeLines(std::string_view text, bool last, DirScan* scan, size_t* left) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\r', at);
    // A CR at the block's end may have its LF in the next one.
    if (end == std::string_view::npos || (end + 1 == text.size() && !last)) break;
    scan->Line(text.substr(at, end - at));
    at = end + 1 + (end + 1 < text.size() && text[end + 1] == '\n' ? 1 : 0);
  }
  if (last && at < text.size()) {
    scan->Line(text.substr(at));
    at = text.size();
  }
  *left = at;
}

}  // namespace

void FindListings(std::string_view bytes, const std::vector<std::string>& wanted,
                  std::map<std::string, DirListing>* found) {
  DirScan scan(wanted, found);
  size_t left = 0;
  TakeLines(bytes.substr(0, bytes.find('\x1a')), true, &scan, &left);
}

int FindListingsInFile(const std::string& name, const std::vector<std::string>& wanted,
                       std::map<std::string, DirListing>* found) {
  host::FileHandle file;
  uint64_t size = 0;
  int error = OpenNamedFile(name, &file, &size);
  if (error != 0) return error;
  // A block, and before it the start of a line that the block before left unended: no more
  // of it than a description can use, so that no line without an end grows it.
  constexpr size_t kKeptOfALine = 1024;
  std::vector<uint8_t> buffer(kKeptOfALine + host::kReadBlockSize);
  DirScan scan(wanted, found);
  size_t kept = 0;
  for (bool ended = false; error == 0 && !ended;) {
    size_t got = 0;
    error = host::ReadBytes(file, buffer.data() + kept, host::kReadBlockSize, &got);
    if (error != 0) break;
    std::string_view text(reinterpret_cast<const char*>(buffer.data()), kept + got);
    size_t stop = text.find('\x1a', kept);
    ended = got == 0 || stop != std::string_view::npos;
    text = text.substr(0, stop);
    size_t left = 0;
    TakeLines(text, ended, &scan, &left);
    kept = std::min(text.size() - left, kKeptOfALine);
    std::memmove(buffer.data(), buffer.data() + left, kept);
    // A CR that ends the block ends the line, however much of it is kept.
    if (text.size() - left > kept && text.back() == '\r') buffer[kept - 1] = '\r';
  }
  host::CloseFile(file);
  return error;
}
