#pragma once

#include "text/bounded_string.h"

// What a run reads, listed once: the run reads these and nothing else, and the watcher
// watches exactly these, so that a change to any of them rebuilds the list.
namespace run_inputs {

/// The environment variable that names the board's configuration file (PCBOARD.DAT).
constexpr char kBoardFileVariable[] = "PCBDAT";
/// The line of the board's configuration file that names the transfer log.
constexpr int kLogPathLine = 46;
/// Our own settings, in BaseDir.
constexpr char kConfigurationName[] = "KVZ-XFER.CFG";
/// The list's template, in BaseDir.
constexpr char kTemplateName[] = "kvz-xfer.pcb";

/// The list a run writes, in BaseDir.
constexpr char kListName[] = "xfers.pcb";

/// Where a run finds one of the files it reads.
enum class Source {
  kBoardFileVariable,  ///< named by the variable kBoardFileVariable
  kLogPathLine,        ///< named by line kLogPathLine of the board's configuration file
  kBaseDir,            ///< BaseDir followed by `name`
};

/// One file a run reads.
struct Input {
  Source source;
  const char* name;  ///< for kBaseDir, the name after BaseDir; else nullptr
};

/// Every file a run reads, in the order it reads them.
constexpr Input kInputs[] = {
    {Source::kBoardFileVariable, nullptr},
    {Source::kLogPathLine, nullptr},
    {Source::kBaseDir, kConfigurationName},
    {Source::kBaseDir, kTemplateName},
};

/// The board's configuration file as a run finds it: kBoardFileVariable's value, empty
/// where it is unset.
String255 BoardFileName();

}  // namespace run_inputs
