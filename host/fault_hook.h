#pragma once

// Test builds only (KVZ_FAULT_INJECTION): KVZ_FAULT_AT=N makes the Nth host file call fail,
// KVZ_FAULT_ERRNO sets the host error it fails with, and KVZ_FAULT_LOG=1 lists every call
// on standard error as "fault-call N name" (on DOS, whose standard error a batch file cannot
// redirect, on standard output; there KVZ_FAULT_BREAK=1 types a Ctrl-C at the Nth call instead,
// KVZ_FAULT_CALL=NAME fails every call of that name, as a host that answers it otherwise, and
// KVZ_FAULT_MARK=N writes sector 1 of BIOS disk N after each call that flushes DOS's buffers,
// so that a log of the disk's writes shows which writes lie between two of them).
// KVZ_FAULT_SLOW=NAME makes each call of that name wait first (on DOS half a second, else
// 0.3 s), as a slow node's would. KVZ_FAULT_PLANT names faults planted on purpose, for the
// tests that must catch them (replace/planted_faults.cc); a word no table knows ends the run.
// In other builds the hook is compiled out.
namespace host {

#ifdef KVZ_FAULT_INJECTION
/// Counts a file call; true when this is the one that must fail.
bool FaultHere(const char* call);
/// The host error a failing call reports: KVZ_FAULT_ERRNO, or the realistic one.
int FaultError(int realistic);
/// True when KVZ_FAULT_PLANT names `fault` among its comma-separated words.
bool Planted(const char* fault);
/// Ends the run where KVZ_FAULT_PLANT names a fault no table knows.
void RefuseUnknownPlants();
/// Says that `word` is no planted fault, and ends the run with code 2.
[[noreturn]] void StopForUnknownPlant(const char* word);
/// Marks in the disk's own log that a call which flushes DOS's buffers has returned.
void MarkFlushed();
#else
inline bool FaultHere(const char*) { return false; }
inline int FaultError(int realistic) { return realistic; }
inline void MarkFlushed() {}
#endif

}  // namespace host
