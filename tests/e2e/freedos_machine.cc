/*
 * Runs a DOS session in a QEMU machine that boots from an altered diskette copy, runs C:\ALL.BAT
 * and ends itself. The folder and the hard disk agree only at the two ends of a run: the disk is
 * made anew before the boot and copied back after it. Drive B: and the extra arguments stay set
 * for later runs.
 */
#include "tests/e2e/freedos_machine.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/fat_disk.h"
#include "tests/e2e/run_binary.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// QEMU's debug-exit port: "out 0xf4, al" with AL = 0 ends the machine with status 1.
const char kExitProgram[] = "\xB0\x00\xE6\xF4\xEB\xFE";

}  // namespace

std::string FreeDosMachine::Diskette() { return KVZ_FREEDOS_DISKETTE; }

void FreeDosMachine::InsertDriveB(const std::string& image, bool read_only) {
  drive_b_ = "-drive file=" + Quoted(image) + ",format=raw,if=floppy,index=1" +
             (read_only ? ",readonly=on" : "");
}

void FreeDosMachine::EmptyDriveB() { drive_b_ = "-drive if=floppy,index=1"; }

// The arguments pile up and reach the shell unquoted, so a path with blanks needs quotes from the
// caller.
void FreeDosMachine::AddMachineArguments(const std::string& arguments) {
  arguments_ += " " + arguments;
}

void FreeDosMachine::MakeDiskFromFolder() const {
  MakeFatDisk(drive(), DiskImage(), work_.path() + "stage");
}

void FreeDosMachine::ReadDiskIntoFolder() const { ReadFatDisk(DiskImage(), drive()); }

void FreeDosMachine::MakeBootDiskette() const {
  std::string diskette = work_.path() + "A.IMG";
  fs::copy_file(Diskette(), diskette, fs::copy_options::overwrite_existing);
  // The copy takes on the source's mode, and mcopy must write to it even when that is read-only.
  fs::permissions(diskette, fs::perms::owner_write, fs::perm_options::add);
  // /P runs AUTOEXEC.BAT, and with it FreeCOM asks for no date and time.
  WriteFile(work_.path() + "CONFIG.SYS",
            "FILES=40\r\nBUFFERS=20\r\nLASTDRIVE=Z\r\nSHELL=A:\\COMMAND.COM /E:2048 /P\r\n");
  WriteFile(work_.path() + "AUTOEXEC.BAT",
            "@echo off\r\nC:\r\ncall C:\\ALL.BAT\r\nA:\\EXIT.COM\r\n");
  // The length is given because the second byte is zero, where a plain C string would end.
  WriteFile(work_.path() + "EXIT.COM", std::string(kExitProgram, sizeof kExitProgram - 1));
  Shell("cd " + Quoted(work_.path()) +
        " && mcopy -o -i A.IMG CONFIG.SYS AUTOEXEC.BAT EXIT.COM ::/");
}

bool FreeDosMachine::Run(int seconds) {
  // The disk is a snapshot of the folder, so the batch comes first.
  WriteBatch("");
  MakeDiskFromFolder();
  MakeBootDiskette();
  // The machine ends itself through the debug-exit port, with QEMU's status 1.
  std::string command = "timeout -s KILL " + std::to_string(seconds) +
                        " qemu-system-i386 -machine isapc -cpu 486 -m 4 -display none "
                        "-no-reboot -device isa-debug-exit,iobase=0xf4,iosize=0x04 -boot a "
                        "-drive file=" +
                        Quoted(work_.path() + "A.IMG") + ",format=raw,if=floppy,index=0 " +
                        drive_b_ + " -drive file=" + Quoted(DiskImage()) +
                        ",format=raw,if=ide,index=0" + arguments_ + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  // Read back before the verdict, so a machine killed at its time limit, which gives false, still
  // leaves its files to look at.
  ReadDiskIntoFolder();
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace e2e
