# Build for DOS on a 386 or later with Debian's clang and GNU ld: 32-bit code with operand-size
# prefixes that runs in real mode, linked by our own script into a small-model .EXE (code and
# data in a 64 KiB segment each). No C library: host/dos brings the start-up and the runtime.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KVZ_HOST dos)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_LINKER ld)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(KVZ_DOS_FLAGS "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-threadsafe-statics \
-fno-stack-protector -fno-use-cxa-atexit -DKVZ_HOST_DOS")
set(CMAKE_CXX_FLAGS_INIT "${KVZ_DOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")

set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_LINKER> -m elf_i386 --no-check-sections <LINK_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
