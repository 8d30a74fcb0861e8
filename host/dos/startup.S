# The machine code the DOS build needs: the MZ header, the entry, one wrapper per software
# interrupt, far memory, and the Ctrl-C and critical-error handlers. Everything else is C++.
# Assembled as .code16gcc: 32-bit instructions with size prefixes, running in real mode.
  .code16gcc

# The header DOS reads before it loads the program; the linker script works out its values.
  .section .mz_header, "a"
  .ascii "MZ"
  .word kvz_last_page_bytes   # bytes in the last 512-byte page
  .word kvz_page_count        # 512-byte pages in the file
  .word 0                     # relocations: none
  .word 2                     # header size in paragraphs
  .word kvz_extra_paragraphs  # BSS and stack beyond the file: the least DOS must give
  .word kvz_extra_paragraphs  # and the most: the rest of memory stays free
  .word kvz_text_paragraphs   # SS: the data segment, after the code
  .word kvz_stack_top         # SP
  .word 0                     # checksum
  .word _start                # IP
  .word 0                     # CS
  .word 0x1c                  # where relocations would be
  .word 0                     # overlay
  .word 0, 0                  # up to 32 bytes

  .section .startup, "ax"
  .globl _start
_start:
  # A 386 or later, before the first 32-bit instruction: on an 8086 the top four bits of
  # FLAGS cannot be cleared, on a 286 in real mode they cannot be set.
  pushfw
  popw %cx
  movw %cx, %ax
  andw $0x0FFF, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je not_386
  movw %cx, %ax
  orw $0xF000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  pushw %cx
  popfw
  testw $0xF000, %ax
  jz not_386

  movw %ds, %bx               # DOS starts us with DS pointing at the PSP
  movw %ss, %ax               # and SS at our data segment
  movw %ax, %ds
  movw %ax, %es
  movzwl %sp, %esp            # 32-bit code addresses the stack through all of ESP
  cld
  movw $__bss_start, %di      # BSS is not in the file: zero it
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movw %bx, kvz_psp_segment
  calll kvz_start_program     # never returns

not_386:
  pushw %cs
  popw %ds
  movw $needs_386, %dx
  movb $0x09, %ah             # the text up to "$" on standard output
  int $0x21
  movw $0x4C01, %ax
  int $0x21
needs_386:
  .ascii "This program needs a 386 or later.\r\n$"

# Set by the Ctrl-C handler, taken by kvz_take_break.
break_seen:
  .byte 0

# What the critical-error handler answers: 3, "fail"; the test build may plant another.
critical_error_answer:
  .byte 3

  .text

# uint16_t kvz_interruptNN(InterruptRegisters* r): loads AX, BX, CX, DX, SI, DI, DS and ES
# from *r, raises the interrupt, stores AX to DI back and returns the flags. DOS's 59h
# destroys DS, ES, BP, SI and DI: all of them are restored here.
.macro interrupt_wrapper number, leaves_flags=0
  .globl kvz_interrupt\number
kvz_interrupt\number:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushw %ds
  pushw %es
  movl 24(%esp), %ebp
  pushl %ebp
  pushw 12(%ebp)
  pushw 14(%ebp)
  movw 0(%ebp), %ax
  movw 2(%ebp), %bx
  movw 4(%ebp), %cx
  movw 6(%ebp), %dx
  movw 8(%ebp), %si
  movw 10(%ebp), %di
  popw %es
  popw %ds
  int $0x\number
  .if \leaves_flags
  popw %bp                    # int 25h and 26h return by RETF, leaving the caller's flags behind
  .endif
  pushfw
  movl 2(%esp), %ebp          # r, through SS, which every call keeps
  movw %ax, %ss:0(%ebp)
  movw %bx, %ss:2(%ebp)
  movw %cx, %ss:4(%ebp)
  movw %dx, %ss:6(%ebp)
  movw %si, %ss:8(%ebp)
  movw %di, %ss:10(%ebp)
  popw %ax
  movzwl %ax, %eax
  addl $4, %esp
  popw %es
  popw %ds
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl
.endm

  interrupt_wrapper 10
  interrupt_wrapper 16
  interrupt_wrapper 1a
  interrupt_wrapper 21
  interrupt_wrapper 25, 1
  interrupt_wrapper 26, 1
  interrupt_wrapper 13
  interrupt_wrapper 15
  interrupt_wrapper 2f

# void kvz_far_copy(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment,
#                   uint16_t to_offset, uint16_t count): through FS and GS, which the
# compiled code never uses.
  .globl kvz_far_copy
kvz_far_copy:
  pushl %esi
  pushl %edi
  movw 12(%esp), %fs
  movzwl 16(%esp), %esi
  movw 20(%esp), %gs
  movzwl 24(%esp), %edi
  movzwl 28(%esp), %ecx
1:
  jecxz 2f
  movb %fs:(%esi), %al
  movb %al, %gs:(%edi)
  incl %esi
  incl %edi
  decl %ecx
  jmp 1b
2:
  popl %edi
  popl %esi
  retl

# uint16_t kvz_code_segment(void)
  .globl kvz_code_segment
kvz_code_segment:
  movw %cs, %ax
  movzwl %ax, %eax
  retl

# int 23h, Ctrl-C seen by DOS: only noted, so that the run ends at its next check, where no
# call is half done. IRET tells DOS to go on with the call it was in.
  .globl kvz_on_ctrl_c
kvz_on_ctrl_c:
  movb $1, %cs:break_seen
  iretw

# int 24h, critical error: answer "fail", so that the call returns its error and no prompt
# waits on an unattended board.
  .globl kvz_on_critical_error
kvz_on_critical_error:
  movb %cs:critical_error_answer, %al
  iretw

# void kvz_answer_critical_errors(int answer): the test build's planted answer (1 "retry",
# 2 "abort").
  .globl kvz_answer_critical_errors
kvz_answer_critical_errors:
  movb 4(%esp), %al
  movb %al, %cs:critical_error_answer
  retl

# int kvz_take_break(void): 1 once after the Ctrl-C handler ran.
  .globl kvz_take_break
kvz_take_break:
  xorl %eax, %eax
  # A write to the code segment costs an emulator that translates code (QEMU) the code
  # around it: look first, and write only when the handler ran.
  cmpb $0, %cs:break_seen
  je 1f
  xchgb %al, %cs:break_seen
1:
  retl
