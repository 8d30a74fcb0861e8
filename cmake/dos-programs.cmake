# The DOS programs, linked by host/dos/program.ld into small-model .EXE files.
set_source_files_properties(host/dos/runtime.cc PROPERTIES COMPILE_OPTIONS -fno-builtin)
set(KVZ_DOS_LINK_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/host/dos/program.ld)

function(kvz_dos_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES SUFFIX .EXE LINK_DEPENDS ${KVZ_DOS_LINK_SCRIPT})
  target_link_options(${name} PRIVATE -T ${KVZ_DOS_LINK_SCRIPT} -Map=${name}.map)
endfunction()

kvz_dos_program(KVZ-XFER app/main.cc)
target_link_libraries(KVZ-XFER PRIVATE kvz_core)

# The same program with the fault hook in every DOS file call, for the tests.
add_library(kvz_core_faulty STATIC ${KVZ_CORE_SOURCES} ${KVZ_FAULT_HOOK_SOURCES})
target_include_directories(kvz_core_faulty PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${KVZ_PLATFORM_INCLUDE})
target_compile_definitions(kvz_core_faulty PUBLIC KVZ_FAULT_INJECTION)
kvz_dos_program(KVZFAULT app/main.cc)
target_link_libraries(KVZFAULT PRIVATE kvz_core_faulty)

# DOS tools of the tests and the benchmark: they use the DOS layer and nothing of the core.
kvz_dos_program(SCRDUMP tests/machines/dos/screen_dump.cc)
target_link_libraries(SCRDUMP PRIVATE kvz_core)
kvz_dos_program(PUTKEY tests/machines/dos/put_key.cc)
target_link_libraries(PUTKEY PRIVATE kvz_core)
kvz_dos_program(FLOOR bench/dos/floor.cc)
target_link_libraries(FLOOR PRIVATE kvz_core)
kvz_dos_program(TICKS bench/dos/ticks.cc)
target_link_libraries(TICKS PRIVATE kvz_core)

# The DOS package: the program and README.TXT, the DOS set-up page in code page 437 with
# CR LF lines, as DOS's own TYPE and EDIT show it.
set(KVZ_DOS_README ${CMAKE_BINARY_DIR}/README.TXT)
add_custom_command(OUTPUT ${KVZ_DOS_README}
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/packaging/text-file.sh
    ${CMAKE_CURRENT_SOURCE_DIR}/doc/setup-dos.md ${KVZ_DOS_README} CP437
  DEPENDS doc/setup-dos.md packaging/text-file.sh)
set(KVZ_DOS_LICENSE ${CMAKE_BINARY_DIR}/LICENSE.TXT)
add_custom_command(OUTPUT ${KVZ_DOS_LICENSE}
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/packaging/text-file.sh
    ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${KVZ_DOS_LICENSE} CP437
  DEPENDS LICENSE packaging/text-file.sh)
add_custom_target(dos_texts ALL DEPENDS ${KVZ_DOS_README} ${KVZ_DOS_LICENSE})
install(TARGETS KVZ-XFER RUNTIME DESTINATION .)
install(FILES ${KVZ_DOS_README} ${KVZ_DOS_LICENSE} packaging/dos/BOARD.BAT DESTINATION .)
# The example board, laid out as on a board's drive C:, every name 8.3.
install(FILES examples/board/PCBOARD.DAT examples/board/DOWNLOAD.TXT
  DESTINATION EXAMPLE/PCB/MAIN)
install(FILES examples/board/KVZ-XFER.CFG DESTINATION EXAMPLE/PPE/KVZ)
install(FILES examples/board/kvz-xfer.pcb DESTINATION EXAMPLE/PPE/KVZ RENAME KVZ-XFER.PCB)
# DOS names have 8.3 characters: the files go at the top of the zip, with no folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kvz-xfer)
set(CPACK_SYSTEM_NAME dos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
include(CPack)
