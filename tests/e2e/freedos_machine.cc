#include "tests/e2e/freedos_machine.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/run_binary.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A 64 MiB disk of 130 cylinders, 16 heads and 63 sectors, with one FAT16 partition from
// sector 63: FreeDOS sees no disk without a partition table.
constexpr long kCylinders = 130;
constexpr long kSectors = kCylinders * 16 * 63;
const char kPartition[] = "@@32256";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Writes the partition table: one active entry of type 06 (FAT16 over 32 MiB).
void WritePartitionTable(const std::string& image) {
  std::string mbr(512, '\0');
  auto chs = [](long lba) {
    long cylinder = lba / (16 * 63), head = lba / 63 % 16, sector = lba % 63 + 1;
    return std::string{static_cast<char>(head), static_cast<char>((cylinder >> 2 & 0xC0) | sector),
                       static_cast<char>(cylinder & 0xFF)};
  };
  auto little = [](unsigned long value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
  };
  std::string entry = std::string(1, '\x80') + chs(63) + '\x06' + chs(kSectors - 1) + little(63) +
                      little(kSectors - 63);
  mbr.replace(446, entry.size(), entry);
  mbr[510] = '\x55';
  mbr[511] = '\xAA';
  std::ofstream file(image, std::ios::binary | std::ios::trunc);
  file << mbr;
  file.seekp(kSectors * 512 - 1);
  file.put('\0');
}

// QEMU's debug-exit port: "out 0xf4, al" with AL = 0 ends the machine with status 1.
const char kExitProgram[] = "\xB0\x00\xE6\xF4\xEB\xFE";

}  // namespace

std::string FreeDosMachine::Diskette() { return KVZ_FREEDOS_DISKETTE; }

void FreeDosMachine::InsertDriveB(const std::string& image, bool read_only) {
  drive_b_ = "-drive file=" + Quoted(image) + ",format=raw,if=floppy,index=1" +
             (read_only ? ",readonly=on" : "");
}

void FreeDosMachine::EmptyDriveB() { drive_b_ = "-drive if=floppy,index=1"; }

void FreeDosMachine::AddMachineArguments(const std::string& arguments) {
  arguments_ += " " + arguments;
}

void FreeDosMachine::MakeDiskFromFolder() const {
  // mtools adds a long name for any name that is not upper-case 8.3, which FreeDOS ignores.
  std::string stage = work_.path() + "stage";
  fs::remove_all(stage);
  fs::create_directories(stage);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive())) {
    fs::path relative = fs::relative(entry.path(), drive());
    fs::path target = stage;
    for (const fs::path& part : relative) target /= UpperCase(part.string());
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      fs::copy_file(entry.path(), target);
      fs::last_write_time(target, fs::last_write_time(entry.path()));
    }
  }
  WritePartitionTable(DiskImage());
  std::string disk = Quoted(DiskImage() + kPartition);
  Shell("mformat -i " + disk + " -t " + std::to_string(kCylinders) + " -h 16 -s 63 -H 63 ::");
  Shell("cd " + Quoted(stage) + " && mcopy -s -m -i " + disk + " * ::/");
}

void FreeDosMachine::ReadDiskIntoFolder() const {
  for (const fs::directory_entry& entry : fs::directory_iterator(drive())) fs::remove_all(entry);
  Shell("mcopy -s -n -m -i " + Quoted(DiskImage() + kPartition) + " '::/*' " + Quoted(drive()));
}

void FreeDosMachine::MakeBootDiskette() const {
  std::string diskette = work_.path() + "A.IMG";
  fs::copy_file(Diskette(), diskette, fs::copy_options::overwrite_existing);
  fs::permissions(diskette, fs::perms::owner_write, fs::perm_options::add);
  // /P runs AUTOEXEC.BAT, and with it FreeCOM asks for no date and time.
  WriteFile(work_.path() + "CONFIG.SYS",
            "FILES=40\r\nBUFFERS=20\r\nLASTDRIVE=Z\r\nSHELL=A:\\COMMAND.COM /E:2048 /P\r\n");
  WriteFile(work_.path() + "AUTOEXEC.BAT",
            "@echo off\r\nC:\r\ncall C:\\ALL.BAT\r\nA:\\EXIT.COM\r\n");
  WriteFile(work_.path() + "EXIT.COM", std::string(kExitProgram, sizeof kExitProgram - 1));
  Shell("cd " + Quoted(work_.path()) +
        " && mcopy -o -i A.IMG CONFIG.SYS AUTOEXEC.BAT EXIT.COM ::/");
}

bool FreeDosMachine::Run(int seconds) {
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
  ReadDiskIntoFolder();
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace e2e
