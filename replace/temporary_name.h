#pragma once

#include <cstddef>
#include <cstdint>

// The names of the list's temporary files, which every host writes beside the list and
// clears when a stopped run left one: on DOS an 8.3 name, "KVZ" and five hex digits of a
// draw with ".TMP"; elsewhere the list's own name with the process and the attempt,
// "xfers.pcb.4242-0.tmp", so that two nodes never draw the same one.
namespace replace {

/// How old a temporary file of ours must be, by its time stamp, before a run deletes it as
/// left over: a run takes well under a second, so no live run's file is ever that old.
constexpr long kLeftTemporaryMinutes = 60;

/// Writes the name of the `attempt`th try at a temporary file beside `target`, unique to
/// this process where the host can tell processes apart; false when it does not fit.
bool TemporaryName(const char* target, int attempt, char* name, size_t size);
/// Writes the pattern that finds our temporary files beside `target`; false when it does
/// not fit.
bool TemporaryPattern(const char* target, char* pattern, size_t size);
/// True for a file name (without its folder) that TemporaryName gives beside `target`.
bool IsTemporaryNameOf(const char* file_name, const char* target);

/// The length of the folder part of `name`: everything up to its last separator, which is
/// one of `separators`.
size_t FolderLength(const char* name, const char* separators);
/// Writes `file_name` in the folder of `beside`; false when it does not fit.
bool NameInFolderOf(const char* beside, const char* separators, const char* file_name, char* name,
                    size_t size);

/// Writes "TARGET.PROCESS-ATTEMPT.tmp"; false when it does not fit.
bool FormatLongTemporaryName(const char* target, unsigned long process, int attempt, char* name,
                             size_t size);
/// True for a file name (without its folder) that FormatLongTemporaryName gives beside a
/// target of the file name `target_file`.
bool IsLongTemporaryNameOf(const char* file_name, const char* target_file);

/// Writes "KVZnnnnn.TMP", with five hex digits of `draw`, in the folder of `target`; false
/// when it does not fit.
bool FormatShortTemporaryName(const char* target, const char* separators, uint32_t draw, char* name,
                              size_t size);
/// The pattern that finds every name FormatShortTemporaryName gives: "KVZ?????.TMP".
extern const char kShortTemporaryPattern[];
/// True for a file name (without its folder) that FormatShortTemporaryName gives.
bool IsShortTemporaryName(const char* file_name);

}  // namespace replace
