// PUTKEY: puts a Ctrl-C into the keyboard buffer, as if it had been typed, for the program
// started next.
#include "host/dos/break_check.h"

int main(int, char**) {
  host::TypeCtrlC();
  return 0;
}
