#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A board's DIR file, in PCBoard's format: the files of a conference's directory, each with
// its size, its date and the description its uploader typed.
//  - a file's line: the name in columns 1-12, the size in bytes right-aligned to column 21,
//    the date MM-DD-YY in columns 24-31, and the description from column 34;
//  - a line whose first character other than a blank is "|" goes on with the description
//    above it;
//  - any other line is the sysop's own text (a header, a blank line, a "%" include line)
//    and belongs to no file.
// Lines end by the DOS rules (CR or CR LF; a Ctrl-Z ends the text).

/// What a DIR file says of one file: its description's lines as the file holds them (the
/// board's bytes, code page 437 or UTF-8), and its size.
struct DirListing {
  std::vector<std::string> description;
  uint64_t size = 0;
};

/// The most lines of a description kept, and the most bytes of each: what a board writes
/// fits, and no DIR file makes a listing grow past them.
constexpr size_t kMostDescriptionLines = 24;
constexpr size_t kLongestDescriptionLine = 255;

/// A file's name as a DIR file and the log compare it: without a folder, in upper case.
std::string DirName(std::string_view file);

/// Adds to `found` the listings of `bytes`, a DIR file, for the names in `wanted` (DirName
/// names) that `found` lacks: a file listed twice keeps its first listing.
void FindListings(std::string_view bytes, const std::vector<std::string>& wanted,
                  std::map<std::string, DirListing>* found);

/// The same of the DIR file `name` (a name as kvz-xfer takes it, DOS names included), read
/// through the host's file calls a block at a time. 0 or the error number.
int FindListingsInFile(const std::string& name, const std::vector<std::string>& wanted,
                       std::map<std::string, DirListing>* found);
