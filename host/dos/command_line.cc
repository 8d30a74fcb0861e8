#include "host/command_line.h"

#include "host/command_tail.h"
#include "host/dos/machine.h"

// The command tail at offset 80h of the PSP: its length, then the text, ended by a CR.
namespace host {
namespace {

constexpr uint16_t kTailOffset = 0x80;

char tail[128];

}  // namespace

int CommandLineArguments(int, char**, const char* (&arguments)[kMaxArguments]) {
  uint8_t length;
  FarRead(PspSegment(), kTailOffset, &length, 1);
  if (length > sizeof tail - 1) length = sizeof tail - 1;
  FarRead(PspSegment(), kTailOffset + 1, tail, length);
  tail[length] = '\0';
  return SplitCommandTail(tail, arguments);
}

}  // namespace host
