#include "web/dir_file.h"

#include <algorithm>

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

void FindListings(std::string_view bytes, const std::vector<std::string>& wanted,
                  std::map<std::string, DirListing>* found) {
  std::vector<std::string> sorted(wanted);
  std::sort(sorted.begin(), sorted.end());
  std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  DirListing* open = nullptr;  // the listing that a "|" line goes on with, or none
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find('\r', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1 + (end + 1 < text.size() && text[end + 1] == '\n' ? 1 : 0);
    size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos && line[first] == '|') {
      if (open != nullptr && open->description.size() < kMostDescriptionLines)
        open->description.push_back(DescriptionText(line, first + 1));
      continue;
    }
    // A file's line, or the sysop's own text: either ends the description above.
    open = nullptr;
    if (first != 0) continue;
    char buffer[kNameColumns];
    std::string_view name = NameOf(line, buffer);
    uint64_t size = 0;
    if (!std::binary_search(sorted.begin(), sorted.end(), name) || !FileSize(line, &size) ||
        found->count(std::string(name)) != 0)
      continue;
    open = &(*found)[std::string(name)];
    open->size = size;
    open->description.push_back(DescriptionText(line, kDescriptionStart));
  }
}
