#include "host/fault_hook.h"

// The test builds' own file: the product is built without it, and its calls are compiled out.
#ifndef KVZ_FAULT_INJECTION
#error "the fault hook is for the test builds alone"
#endif

#include <cstdlib>
#include <cstring>

#include "host/dos/break_check.h"
#include "host/dos/dos_call.h"
#include "host/dos/names.h"
#include "host/environment.h"

extern "C" uint16_t kvz_code_segment();

// DOS has no standard error a batch file can redirect: the call log goes to standard output.
namespace host {
namespace {

long calls = 0;
constexpr int kSlowTicks = 9;  // half a second: less than a node waits before a copy is left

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
  WriteToHandle(1, line, static_cast<uint16_t>(length));
}

// The hook's settings, read from the environment once, at the first call.
struct Settings {
  bool log;
  long fail_at;
  bool type_ctrl_c;  // KVZ_FAULT_BREAK=1: a Ctrl-C is typed at the Nth call instead
  long error;
};

const Settings& HookSettings() {
  static const Settings settings = {NumberIn("KVZ_FAULT_LOG") != 0, NumberIn("KVZ_FAULT_AT"),
                                    NumberIn("KVZ_FAULT_BREAK") != 0, NumberIn("KVZ_FAULT_ERRNO")};
  return settings;
}

bool SameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// True when `call` is one of the comma-separated names of `names`.
bool NamedIn(const char* names, const char* call) {
  for (const char* name = names; name != nullptr && *name != '\0';) {
    const char* at = call;
    while (*name != '\0' && *name != ',' && *name == *at) {
      ++name;
      ++at;
    }
    if ((*name == '\0' || *name == ',') && *at == '\0') return true;
    while (*name != '\0' && *name != ',') ++name;
    if (*name == ',') ++name;
  }
  return false;
}

}  // namespace

bool FaultHere(const char* call) {
  ++calls;
  const Settings& settings = HookSettings();
  if (settings.log) Log(call);
  // KVZ_FAULT_CALL=NAME: every call of that name fails, as a host that answers it otherwise
  // would have it.
  const char* every = LookUpEnvironment("KVZ_FAULT_CALL");
  if (every != nullptr && SameName(every, call)) return true;
  // KVZ_FAULT_SLOW=NAME[,NAME...]: each call of those names waits half a second first, as a
  // slow node's.
  const char* slow = LookUpEnvironment("KVZ_FAULT_SLOW");
  for (int tick = 0; slow != nullptr && NamedIn(slow, call) && tick < kSlowTicks; ++tick)
    WaitATick();
  if (settings.fail_at != calls) return false;
  if (!settings.type_ctrl_c) return true;
  TypeCtrlC();  // the next look for a break finds it
  return false;
}

void StopForUnknownPlant(const char* word) {
  static const char kSaying[] = "KVZ_FAULT_PLANT: no planted fault is called \"";
  WriteToHandle(1, kSaying, sizeof kSaying - 1);
  WriteToHandle(1, word, static_cast<uint16_t>(std::strlen(word)));
  WriteToHandle(1, "\"\r\n", 3);
  std::exit(2);
}

// Sector 1 lies before the first partition: nothing else writes it, so any bytes will do,
// and the code segment's first sector is as good as any.
void MarkFlushed() {
  static const long disk = NumberIn("KVZ_FAULT_MARK");
  if (disk == 0) return;
  InterruptRegisters registers;
  registers.ax = 0x0301;
  registers.cx = 0x0002;  // cylinder 0, sector 2: the disk's second sector
  registers.dx = static_cast<uint16_t>(disk);
  registers.es = kvz_code_segment();
  DiskBios(registers);
}

int FaultError(int realistic) {
  return HookSettings().error != 0 ? static_cast<int>(HookSettings().error) : realistic;
}

}  // namespace host
