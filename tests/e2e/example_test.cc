/*
 * Takes the example board from the source tree through the whole chain: copied to a folder of its
 * own, compiled by the program, then printed by the viewer as plain text. The viewer's rows are
 * checked against the template's line count and against the last ten lines of the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/board.h"

namespace e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The bundled example board, compiled and then shown through the viewer as callers see it.
TEST(Example, TheBundledBoardCompilesAndShowsItsNewestTransfers) {
  Board board;
  for (const auto& entry : std::filesystem::directory_iterator(KVZ_SOURCE_DIR "/examples/board")) {
    std::filesystem::copy_file(entry.path(), board.Path(entry.path().filename().string()));
  }
  std::string log = ReadFile(board.Path("DOWNLOAD.TXT"));
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  RunResult run = board.Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  RunOptions viewer;
  viewer.program = ViewerPath();
  // The e2e:: is needed: inside a TEST body a plain Run finds testing::Test's own member first.
  RunResult view = e2e::Run({"--plain", board.Path("xfers.pcb")}, {}, viewer);
  ASSERT_EQ(view.exit_code, 0) << view.err;
  std::vector<std::string> shown = Lines(view.out);
  std::vector<std::string> log_lines = Lines(log);
  ASSERT_EQ(shown.size(), Lines(ReadFile(board.Path("kvz-xfer.pcb"))).size());
  EXPECT_EQ(view.out.find("@X"), std::string::npos) << "colour codes are not text";
  // The ten newest transfers' file names, oldest first, one row each.
  size_t row = 0;
  for (size_t i = log_lines.size() - 10; i < log_lines.size(); ++i) {
    std::string file = log_lines[i].substr(0, log_lines[i].find('\r'));
    // Cuts four fields off the front: (U),ANN,1,t1,A.ZIP leaves A.ZIP.
    for (int field = 0; field < 4; ++field) file = file.substr(file.find(',') + 1);
    file = file.substr(0, file.find(','));
    while (row < shown.size() && shown[row].find(file) == std::string::npos) ++row;
    EXPECT_LT(row, shown.size()) << file << " is not in its row:\n" << view.out;
    // A matched row is not searched again, so a name out of order fails.
    ++row;
  }
}

}  // namespace
}  // namespace e2e
