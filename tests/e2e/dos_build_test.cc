#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/board.h"
#include "tests/e2e/dos_board.h"
#include "tests/machines/dosbox.h"

// The DOS build, run inside a real DOSBox, on a host folder and on an image: each test is
// one session, a batch line per run. The same build under FreeDOS: freedos_test.cc.
namespace e2e {
namespace {

class DosBuild : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_FOR_WINDOWS_BUILD("DOSBox on a Linux host");
    ASSERT_EQ(std::system("command -v dosbox >/dev/null"), 0) << "apt-get install dosbox";
    for (const char* program : {"KVZ-XFER.EXE", "KVZFAULT.EXE", "SCRDUMP.EXE", "PUTKEY.EXE"})
      session_.CopyProgram(program);
  }
  DosBoxSession session_;
};

TEST_F(DosBuild, TheListTableGivesTheSameListsAsOnTheHosts) { CheckListTable(session_); }

TEST_F(DosBuild, TheScreenShowsTheBannerInColour7AndMessagesInColour12) { CheckScreen(session_); }

TEST_F(DosBuild, ReportsGoToStandardOutputWithTheirNumbers) {
  DosBoard no_template;
  no_template.old_list = "old\r\n";
  WriteBoard(session_, "T", no_template);
  std::filesystem::remove(session_.Path("T/kvz-xfer.pcb"));
  DosBoard bad_count;
  bad_count.config = "12abc\r\nD\r\nU\r\n";
  WriteBoard(session_, "N", bad_count);
  AddRun(session_, "T");
  AddRun(session_, "N");
  session_.AddKeepingErrorLevel("C:\\KVZ-XFER.EXE --version > C:\\R\\V.OUT", "R\\V.RC");
  ASSERT_TRUE(session_.Run());
  // A DOS text on standard output: a CR before each LF.
  EXPECT_EQ(ReadFile(session_.Path("R/V.OUT")), "kvz-xfer 2.0\r\n");
  EXPECT_EQ(KeptErrorLevel(session_.Path("R/V.RC")), 0);
  Outcome missing = OutcomeOf(session_, "T");
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.out, "Runtime error 002 at 0004:0010.\r\n");
  EXPECT_EQ(missing.list, "old\r\n");
  Outcome bad = OutcomeOf(session_, "N");
  EXPECT_EQ(bad.exit_code, 106);
  EXPECT_EQ(bad.out, "Runtime error 106 at 0002:0020.\r\n");
  EXPECT_EQ(bad.list, "<missing>");
}

// The test build's call log: the list is committed to the disk after its last write and
// before it is renamed into place, and the renames are on the disk before the old list is
// deleted. Where the drive is a host folder, as here, the list is truncated to nothing
// once created and truncated at its end once closed, the host's truncates that make it write the
// list out before the renames.
TEST_F(DosBuild, TheListIsCommittedBeforeItIsRenamed) {
  WriteBoard(session_, "C", BigBoard());
  session_.Add("set KVZ_FAULT_LOG=1");
  AddRun(session_, "C", "KVZFAULT.EXE");
  ASSERT_TRUE(session_.Run());
  std::vector<std::string> calls = FaultCallNames(ReadFile(session_.Path("R/C.OUT")));
  auto last = [&](const std::string& name) {
    return std::find(calls.rbegin(), calls.rend(), name).base() - calls.begin() - 1;
  };
  auto first = [&](const std::string& name) {
    return std::find(calls.begin(), calls.end(), name) - calls.begin();
  };
  ASSERT_LT(first("commit"), static_cast<long>(calls.size()));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "commit"), 1);
  EXPECT_EQ(first("cut"), first("create") + 1);
  EXPECT_LT(first("cut"), first("write"));
  EXPECT_LT(first("commit"), first("reopen"));
  EXPECT_LT(first("reopen"), last("cut"));
  EXPECT_LT(last("cut"), first("rename-old"));
  EXPECT_LT(last("write"), first("commit"));
  EXPECT_LT(first("commit"), last("close"));
  EXPECT_LT(first("commit"), first("rename-old"));
  EXPECT_LT(first("rename-old"), first("rename"));
  // The renames reach the disk before the delete, and the delete before the run ends.
  EXPECT_LT(first("rename"), first("disk-reset"));
  EXPECT_LT(first("disk-reset"), first("delete-old"));
  EXPECT_LT(first("delete-old"), last("disk-reset"));
}

// A redirector may answer a rename of a missing file with another code than DOS's 2
// (dosemu2 answers 3): the first list of a board comes out whatever the code, since "no list
// yet" is what a look at both names shows.
TEST_F(DosBuild, AFirstListComesOutWhateverCodeTheRenameOfTheMissingListGives) {
  DosBoxSession reference;
  reference.CopyProgram("KVZ-XFER.EXE");
  WriteBoard(reference, "C", {});
  AddRun(reference, "C");
  ASSERT_TRUE(reference.Run());
  const std::string list = ReadFile(reference.Path("C/XFERS.PCB"));
  const int codes[] = {2, 3, 5};
  session_.Add("set KVZ_FAULT_CALL=rename-old");  // the old list's rename: of a missing file
  for (int code : codes) {
    std::string folder = "E" + std::to_string(code);
    WriteBoard(session_, folder, {});
    session_.Add("set KVZ_FAULT_ERRNO=" + std::to_string(code));
    AddRun(session_, folder, "KVZFAULT.EXE");
  }
  ASSERT_TRUE(session_.Run());
  for (int code : codes) {
    Outcome outcome = OutcomeOf(session_, "E" + std::to_string(code));
    EXPECT_EQ(outcome.exit_code, 0) << code;
    EXPECT_EQ(outcome.out, "") << code;
    EXPECT_EQ(outcome.list, list) << code;
    EXPECT_EQ(outcome.files, kBoardFiles) << code;
  }
}

// What a stopped run left is settled before the new list takes any clusters: a delete after
// the create could free clusters that the list has just been given.
TEST_F(DosBuild, LeftFilesAreSettledBeforeTheListIsCreated) {
  DosBoard board;
  board.old_list = "old\r\n";
  WriteBoard(session_, "S", board);
  WriteFile(session_.Path("S/XFERS.OLD"), "kept\r\n");
  session_.Add("set KVZ_FAULT_LOG=1");
  AddRun(session_, "S", "KVZFAULT.EXE");
  ASSERT_TRUE(session_.Run());
  std::vector<std::string> calls = FaultCallNames(ReadFile(session_.Path("R/S.OUT")));
  auto first = [&](const std::string& name) {
    return std::find(calls.begin(), calls.end(), name) - calls.begin();
  };
  EXPECT_LT(first("find-left"), first("create"));
  EXPECT_LT(first("delete-left"), first("create"));
  EXPECT_EQ(OutcomeOf(session_, "S").files, kBoardFiles);
}

// Every file call of a run fails once, in turn, on a board with a list and on one where a
// stopped run left it as XFERS.OLD; and a Ctrl-C comes at every call. Each run ends with the
// old list or the new one, and leaves no other file.
TEST_F(DosBuild, AFaultOrACtrlCAtAnyCallKeepsOneCompleteList) {
  struct Sweep {
    std::string name;
    bool kept_only;  // the old list is under XFERS.OLD
    bool by_break;   // a Ctrl-C instead of a failure
  } sweeps[] = {{"F", false, false}, {"K", true, false}, {"I", false, true}};
  auto board_for = [](const DosBoxSession& session, const std::string& folder, bool kept_only) {
    WriteBoard(session, folder, BigBoard());
    if (!kept_only) return;
    std::filesystem::rename(session.Path(folder + "/XFERS.PCB"),
                            session.Path(folder + "/XFERS.OLD"));
  };
  DosBoxSession counting;
  counting.CopyProgram("KVZFAULT.EXE");
  counting.Add("set KVZ_FAULT_LOG=1");
  for (const char* folder : {"C", "CK"}) {
    board_for(counting, folder, std::string(folder) == "CK");
    AddRun(counting, folder, "KVZFAULT.EXE");
  }
  ASSERT_TRUE(counting.Run());
  const std::string new_list = ReadFile(counting.Path("C/XFERS.PCB"));
  ASSERT_EQ(ReadFile(counting.Path("CK/XFERS.PCB")), new_list);
  const size_t calls[2] = {FaultCallNames(ReadFile(counting.Path("R/C.OUT"))).size(),
                           FaultCallNames(ReadFile(counting.Path("R/CK.OUT"))).size()};
  ASSERT_GT(calls[0], 20u);
  ASSERT_GT(calls[1], calls[0]);
  for (const Sweep& sweep : sweeps) {
    session_.Add(std::string("set KVZ_FAULT_BREAK=") + (sweep.by_break ? "1" : "0"));
    for (size_t n = 1; n <= calls[sweep.kept_only] + 1; ++n) {
      std::string folder = sweep.name + std::to_string(n);
      board_for(session_, folder, sweep.kept_only);
      session_.Add("set KVZ_FAULT_AT=" + std::to_string(n));
      AddRun(session_, folder, "KVZFAULT.EXE");
    }
  }
  ASSERT_TRUE(session_.Run(300));
  for (const Sweep& sweep : sweeps) {
    std::set<int> codes;
    const size_t last = calls[sweep.kept_only] + 1;
    for (size_t n = 1; n <= last; ++n) {
      Outcome outcome = OutcomeOf(session_, sweep.name + std::to_string(n));
      std::string where = sweep.name + " at call " + std::to_string(n);
      codes.insert(outcome.exit_code);
      // A run that fails before it replaces the list leaves the board as it found it.
      if (sweep.kept_only && outcome.list == "<missing>") {
        EXPECT_NE(outcome.exit_code, 0) << where;
        outcome.list = ReadFile(session_.Path(sweep.name + std::to_string(n) + "/XFERS.OLD"));
        std::replace(outcome.files.begin(), outcome.files.end(), std::string("XFERS.OLD"),
                     std::string("XFERS.PCB"));
      }
      EXPECT_TRUE(outcome.list == new_list || outcome.list == BigBoard().old_list)
          << where << ": " << outcome.list.substr(0, 80);
      EXPECT_EQ(outcome.files, kBoardFiles) << where;
      if (sweep.by_break && n < last) {
        EXPECT_EQ(outcome.exit_code, 255) << where;
      }
      if (outcome.exit_code != 0 && outcome.exit_code != 10 && outcome.exit_code != 255) {
        EXPECT_EQ(outcome.out.rfind("Runtime error ", 0), 0u) << where;
      }
    }
    EXPECT_EQ(OutcomeOf(session_, sweep.name + std::to_string(last)).exit_code, 0) << sweep.name;
    if (!sweep.by_break) {
      EXPECT_TRUE(codes.count(5) && codes.count(100) && codes.count(101)) << sweep.name;
    }
  }
}

TEST_F(DosBuild, ABoardOnAReadOnlyDriveGetsAReportAndKeepsItsList) {
  TempFolder cdrom;
  DosBoxSession& s = session_;
  DosBoard board = BigBoard();
  WriteFile(cdrom.path() + "PCBOARD.DAT", BoardFileNaming("D:\\DOWNLOAD.TXT"));
  WriteFile(cdrom.path() + "KVZ-XFER.CFG", board.config);
  WriteFile(cdrom.path() + "DOWNLOAD.TXT", board.log);
  WriteFile(cdrom.path() + "kvz-xfer.pcb", board.template_text);
  WriteFile(cdrom.path() + "XFERS.PCB", board.old_list);
  std::filesystem::create_directories(s.Path("R"));
  s.Add("mount d " + cdrom.path() + " -t cdrom");
  s.Add("set PCBDAT=D:\\PCBOARD.DAT");
  s.AddKeepingErrorLevel("C:\\KVZ-XFER.EXE D:\\ > C:\\R\\D.OUT", "R\\D.RC");
  ASSERT_TRUE(s.Run());
  int code = KeptErrorLevel(s.Path("R/D.RC"));
  EXPECT_TRUE(code == 2 || code == 5) << code;
  EXPECT_EQ(ReadFile(s.Path("R/D.OUT")),
            "Runtime error 00" + std::to_string(code) + " at 0004:0018.\r\n");
  EXPECT_EQ(ReadFile(cdrom.path() + "XFERS.PCB"), board.old_list);
  EXPECT_EQ(DosNames(cdrom.path()), kBoardFiles);
}

// A list left under its kept name by a run stopped between its renames is put back, and a
// kept copy beside a list is cleaned up after a wait.
TEST_F(DosBuild, AKeptListLeftByAStoppedRunIsPutBackOrRemoved) {
  DosBoard only_kept;
  WriteBoard(session_, "K", only_kept);
  WriteFile(session_.Path("K/XFERS.OLD"), "kept\r\n");
  DosBoard both = only_kept;
  both.old_list = "old\r\n";
  WriteBoard(session_, "B", both);
  WriteFile(session_.Path("B/XFERS.OLD"), "kept\r\n");
  AddRun(session_, "K");
  AddRun(session_, "B");
  ASSERT_TRUE(session_.Run());
  for (const char* folder : {"K", "B"}) {
    Outcome outcome = OutcomeOf(session_, folder);
    EXPECT_EQ(outcome.exit_code, 0) << folder;
    EXPECT_EQ(outcome.list, "DOWN USER 18 FILE18.ZIP\r\nDOWN USER 19 FILE19.ZIP\r\n") << folder;
    EXPECT_EQ(outcome.files, kBoardFiles) << folder;
  }
}

// A cut can leave the list as NUL bytes, where a host wrote its entry and not its data: the
// copy kept beside it is the list to keep, even when the run then fails to write the new one.
TEST_F(DosBuild, AListACutLeftAsNulBytesIsNoListToKeep) {
  DosBoard board;
  board.old_list = std::string(7, '\0');
  for (const char* folder : {"N", "F"}) {
    WriteBoard(session_, folder, board);
    WriteFile(session_.Path(std::string(folder) + "/XFERS.OLD"), "kept\r\n");
  }
  AddRun(session_, "N");
  session_.Add("set KVZ_FAULT_CALL=write");
  AddRun(session_, "F", "KVZFAULT.EXE");
  ASSERT_TRUE(session_.Run());
  Outcome made = OutcomeOf(session_, "N");
  EXPECT_EQ(made.exit_code, 0);
  EXPECT_EQ(made.list, "DOWN USER 18 FILE18.ZIP\r\nDOWN USER 19 FILE19.ZIP\r\n");
  EXPECT_EQ(made.files, kBoardFiles);
  Outcome failed = OutcomeOf(session_, "F");
  EXPECT_NE(failed.exit_code, 0);
  EXPECT_EQ(failed.list, "kept\r\n");
  EXPECT_EQ(failed.files, kBoardFiles);
}

TEST_F(DosBuild, CtrlCEndsTheRunWith255AndKeepsTheList) {
  DosBoard board;
  board.old_list = "old\r\n";
  WriteBoard(session_, "I", board);
  session_.Add("C:\\PUTKEY.EXE");
  AddRun(session_, "I");
  session_.Add("C:\\SCRDUMP.EXE C:\\R\\I.SCR");
  ASSERT_TRUE(session_.Run());
  Outcome outcome = OutcomeOf(session_, "I");
  EXPECT_EQ(outcome.exit_code, 255);
  EXPECT_EQ(outcome.list, "old\r\n");
  EXPECT_EQ(outcome.files, kBoardFiles);
  bool caret = false;
  for (const auto& row : ScreenRows(session_.Path("R/I.SCR")))
    caret = caret || RowText(row) == "^C";
  EXPECT_TRUE(caret);
}

// The bundled example board on C:, laid out as doc/setup-dos.md and the DOS zip lay it out,
// KVZ-XFER.EXE in C:\\PPE\\KVZ; gives the list the same board gets on this host.
std::string LayOutExampleBoard(const DosBoxSession& session) {
  const std::string example = std::string(KVZ_SOURCE_DIR) + "/examples/board/";
  std::filesystem::create_directories(session.Path("PCB/MAIN"));
  std::filesystem::create_directories(session.Path("PPE/KVZ"));
  std::filesystem::create_directories(session.Path("R"));
  for (const char* name : {"PCBOARD.DAT", "DOWNLOAD.TXT"})
    std::filesystem::copy_file(example + name, session.Path(std::string("PCB/MAIN/") + name));
  std::filesystem::copy_file(example + "KVZ-XFER.CFG", session.Path("PPE/KVZ/KVZ-XFER.CFG"));
  std::filesystem::copy_file(example + "kvz-xfer.pcb", session.Path("PPE/KVZ/KVZ-XFER.PCB"));
  std::filesystem::copy_file(session.Path("KVZ-XFER.EXE"), session.Path("PPE/KVZ/KVZ-XFER.EXE"));
  Board board;
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig(ReadFile(example + "KVZ-XFER.CFG"));
  board.SetLog(ReadFile(example + "DOWNLOAD.TXT"));
  board.SetTemplate(ReadFile(example + "kvz-xfer.pcb"));
  EXPECT_EQ(board.Run().exit_code, 0);
  return board.List();
}

// The two lines doc/setup-dos.md tells a sysop to add to the board's batch file, run as
// written.
TEST_F(DosBuild, TheSetUpPagesBatchLinesRunAsWritten) {
  std::istringstream page(ReadFile(std::string(KVZ_SOURCE_DIR) + "/doc/setup-dos.md"));
  std::vector<std::string> lines;
  bool in_block = false;
  for (std::string line; std::getline(page, line);) {
    if (line.find("or in the PPE that runs after a transfer, add:") != std::string::npos) {
      in_block = true;
    } else if (in_block && line.rfind("       ", 0) == 0) {
      lines.push_back(line.substr(7));
    } else if (in_block && !lines.empty()) {
      break;
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  const std::string expected = LayOutExampleBoard(session_);
  session_.Add(lines[0]);
  session_.AddKeepingErrorLevel(lines[1] + " > C:\\R\\SETUP.OUT", "R\\SETUP.RC");
  ASSERT_TRUE(session_.Run());
  EXPECT_EQ(KeptErrorLevel(session_.Path("R/SETUP.RC")), 0);
  EXPECT_EQ(ReadFile(session_.Path("R/SETUP.OUT")), "");
  EXPECT_EQ(ReadFile(session_.Path("PPE/KVZ/XFERS.PCB")), expected);
}

// The zip's BOARD.BAT, a node's loop with the program added, run as written: a stand-in
// board that only ends, and STOP.BBS to end the loop after one round.
TEST_F(DosBuild, TheZipsBoardBatchFileRunsAsWritten) {
  const std::string expected = LayOutExampleBoard(session_);
  std::filesystem::copy_file(DosProgramsDir() + "TICKS.EXE", session_.Path("PCB/PCBOARD.EXE"));
  WriteFile(session_.Path("PCB/MAIN/STOP.BBS"), "");
  std::filesystem::copy_file(std::string(KVZ_SOURCE_DIR) + "/packaging/dos/BOARD.BAT",
                             session_.Path("BOARD.BAT"));
  session_.AddKeepingErrorLevel("call C:\\BOARD.BAT", "R\\BOARD.RC");
  ASSERT_TRUE(session_.Run());
  EXPECT_EQ(KeptErrorLevel(session_.Path("R/BOARD.RC")), 0);
  EXPECT_EQ(ReadFile(session_.Path("PPE/KVZ/XFERS.PCB")), expected);
}

// Two nodes, each in its own DOSBox, share one board folder and build the list 50 times
// each. A reader on the host sees a complete list whenever it looks, under XFERS.PCB or,
// for the moment of the replace, XFERS.OLD; at the end one list is left and nothing else.
// One round of them, with `first` as the first node's session: its steps aside (100 where
// the nodes never met).
long TwoNodesRound(DosBoxSession& first) {
  DosBoxSession second;
  second.CopyProgram("KVZFAULT.EXE");
  WriteBoard(first, "N", BigBoard());
  std::filesystem::create_directories(second.Path("R"));
  std::filesystem::create_directories(first.Path("R"));
  std::string board = first.Path("N");
  // A temporary file that a power cut left a day ago goes; the nodes' own, each younger than
  // a second, never do: a node whose file went would report it.
  WriteFile(board + "/KVZ0A1B2.TMP", "left by a power cut\r\n");
  std::filesystem::last_write_time(
      board + "/KVZ0A1B2.TMP",
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  // The second session mounts the first one's board folder as its drive D:, and each node
  // names the board by its own drive.
  second.Add("mount d " + board);
  // The test build logs its calls: nodes that drew the same temporary names would meet on
  // them, and each meeting costs one of them a second create.
  for (DosBoxSession* node : {&first, &second}) {
    std::string drive = node == &first ? "C" : "D";
    node->Add("set PCBDAT=C:\\N\\PCBOARD.DAT");
    node->Add("set KVZ_FAULT_LOG=1");
    // The second node is slow: half a second between its renames, with the old list under
    // XFERS.OLD alone, which the first node must wait for and not take for a left one. It
    // is as slow before each run's new list, as a board's node runs once per caller: back to
    // back, its holds would follow each other closer than the first node's looks a tick
    // apart, and the first node would see one copy held for longer than any node holds it.
    if (node == &second) node->Add("set KVZ_FAULT_SLOW=rename,create");
    for (int run = 0; run < 50; ++run)
      node->Add("C:\\KVZFAULT.EXE " + drive + ":\\" + (drive == "C" ? "N\\" : "") +
                " >> C:\\R\\OUT.TXT");
  }
  // Both read the log named on line 46 through C:, so the second one's C: holds it too.
  WriteBoard(second, "N", BigBoard());
  std::filesystem::remove(second.Path("N/XFERS.PCB"));
  std::filesystem::remove(second.Path("N/kvz-xfer.pcb"));
  std::filesystem::remove(second.Path("N/KVZ-XFER.CFG"));
  std::string expected;
  {
    DosBoxSession reference;
    reference.CopyProgram("KVZ-XFER.EXE");
    WriteBoard(reference, "N", BigBoard());
    AddRun(reference, "N");
    bool ended = reference.Run();
    EXPECT_TRUE(ended);
    if (!ended) return 0;
    expected = ReadFile(reference.Path("N/XFERS.PCB"));
  }
  std::atomic<bool> running{true};
  std::atomic<int> looks{0}, torn{0}, gaps{0}, kept{0};
  std::thread reader([&] {
    const std::string old_list = BigBoard().old_list;
    while (running) {
      std::string list = ReadFile(board + "/XFERS.PCB");
      if (list == "<missing>") {
        list = ReadFile(board + "/XFERS.OLD");
        if (list != "<missing>") ++kept;
      }
      if (list == "<missing>") list = ReadFile(board + "/XFERS.PCB");
      ++looks;
      if (list == "<missing>")
        ++gaps;
      else if (list != expected && list != old_list)
        ++torn;
    }
  });
  std::thread other([&] { second.Run(); });
  bool first_ended = first.Run();
  other.join();
  running = false;
  reader.join();
  EXPECT_TRUE(first_ended);
  if (!first_ended) return 0;
  EXPECT_GT(looks, 100);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(ReadFile(board + "/XFERS.PCB"), expected);
  EXPECT_EQ(DosNames(board), kBoardFiles);
  std::string out = ReadFile(first.Path("R/OUT.TXT")) + ReadFile(second.Path("R/OUT.TXT"));
  EXPECT_EQ(out.find("Runtime error"), std::string::npos) << out.substr(0, 200);
  std::vector<std::string> calls = FaultCallNames(out);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "create"), 100);
  // No node takes the other's XFERS.OLD, between its renames, for one a stopped run left: it
  // waits. Only the day-old temporary file goes, once, or once by each node that found it.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "put-back"), 0);
  EXPECT_LE(std::count(calls.begin(), calls.end(), "delete-left"), 2);
  long steps_aside = std::count(calls.begin(), calls.end(), "rename-old");
  std::cout << "reader: " << looks << " looks, " << kept << " under XFERS.OLD; " << steps_aside
            << " steps aside for 100 lists\n";
  return steps_aside;
}

TEST_F(DosBuild, TwoNodesOnOneBoardAlwaysLeaveACompleteList) {
  // Whether the nodes meet at all hangs on how the two sessions' starts and clocks fall (1 of
  // 5 rounds here, alone on the machine, had them never meet: 100 steps aside, every list
  // whole). A round without a meeting tested no meeting, so it is run again, up to three
  // rounds; each round holds every guarantee above.
  long steps_aside = TwoNodesRound(session_);
  for (int round = 1; round < 3 && steps_aside == 100 && !HasFailure(); ++round) {
    DosBoxSession again;
    again.CopyProgram("KVZFAULT.EXE");
    steps_aside = TwoNodesRound(again);
  }
  // The nodes met: a node found the other's XFERS.OLD and tried to step aside again.
  EXPECT_GT(steps_aside, 100);
}

// DOSBox on a hard-disk image, its own FAT, as many DOSBox and DOSBox-X boards keep drive C:.
TEST(DosBoxImage, TheListTableGivesTheSameListsAsOnTheHosts) {
  SKIP_FOR_WINDOWS_BUILD("DOSBox on a Linux host");
  ASSERT_TRUE(Shell("command -v dosbox >/dev/null && command -v mcopy >/dev/null"))
      << "apt-get install dosbox mtools";
  DosBoxImageSession session;
  session.CopyProgram("KVZ-XFER.EXE");
  CheckListTable(session);
}

}  // namespace
}  // namespace e2e
