#include "host/fault_hook.h"

#ifdef KVZ_FAULT_INJECTION

#include "host/dos/dos_call.h"
#include "host/environment.h"

// DOS has no standard error a batch file can redirect: the call log goes to standard output.
namespace host {
namespace {

long calls = 0;

long NumberIn(const char* variable) {
  const char* value = LookUpEnvironment(variable);
  long number = 0;
  for (; value != nullptr && *value >= '0' && *value <= '9'; ++value)
    number = number * 10 + (*value - '0');
  return number;
}

void Log(const char* call) {
  char line[48] = "fault-call ";
  size_t length = 11;
  char digits[12];
  int count = 0;
  for (long n = calls; n > 0 || count == 0; n /= 10)
    digits[count++] = static_cast<char>('0' + n % 10);
  while (count > 0) line[length++] = digits[--count];
  line[length++] = ' ';
  for (; *call != '\0' && length < sizeof line - 2; ++call) line[length++] = *call;
  line[length++] = '\r';
  line[length++] = '\n';
  InterruptRegisters registers;
  registers.ax = 0x4000;
  registers.bx = 1;
  registers.cx = static_cast<uint16_t>(length);
  registers.dx = Near(line);
  DosCall(nullptr, registers);
}

// KVZ_FAULT_BREAK=1: at the Nth call, a Ctrl-C is typed instead of a failure, and the next
// check of the keyboard finds it.
void TypeCtrlC() {
  InterruptRegisters registers;
  registers.ax = 0x0500;
  registers.cx = 0x2E03;
  KeyboardBios(registers);
}

}  // namespace

bool FaultHere(const char* call) {
  ++calls;
  if (NumberIn("KVZ_FAULT_LOG") != 0) Log(call);
  if (NumberIn("KVZ_FAULT_AT") != calls) return false;
  if (NumberIn("KVZ_FAULT_BREAK") == 0) return true;
  TypeCtrlC();
  return false;
}

int FaultError(int realistic) {
  long error = NumberIn("KVZ_FAULT_ERRNO");
  return error != 0 ? static_cast<int>(error) : realistic;
}

}  // namespace host

#endif
