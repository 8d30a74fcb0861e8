/* A small-model DOS .EXE: a 32-byte MZ header of ours, then the code segment, then the data
   segment. Code and data each start at offset 0 of their own segment; SS is the data segment,
   so pointers to locals and to data are the same. Nothing needs relocating. */
OUTPUT_FORMAT(binary)
EXTERN(_start)

KVZ_STACK_SIZE = 8192;

SECTIONS
{
  .header 0 : AT(0) { KEEP(*(.mz_header)) }

  .text 0 : AT(0x20)
  {
    KEEP(*(.startup))
    *(.text .text.*)
    . = ALIGN(16);
  }
  kvz_text_size = SIZEOF(.text);

  .data 0 : AT(0x20 + SIZEOF(.text))
  {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  kvz_data_size = SIZEOF(.data);

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  kvz_stack_top = __bss_end + KVZ_STACK_SIZE;
  kvz_text_paragraphs = kvz_text_size / 16;
  kvz_file_size = 0x20 + kvz_text_size + kvz_data_size;
  kvz_last_page_bytes = kvz_file_size % 512;
  kvz_page_count = (kvz_file_size + 511) / 512;
  kvz_extra_paragraphs = (kvz_stack_top - kvz_data_size + 15) / 16;

  ASSERT(kvz_text_size <= 0x10000, "the code does not fit one 64 KiB segment")
  ASSERT(kvz_stack_top <= 0xFFF0, "data, BSS and stack do not fit one 64 KiB segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) *(.fini_array*) *(.dtors) }
}
