// int lumicador_entry_call(const void *entry, unsigned count, uintptr_t a,
//                          uintptr_t b, uintptr_t c)
// 32-bit x86, called with the C convention. Pushes the `count` arguments last
// to first, calls the entry point, and puts the stack pointer back where it
// was before the pushes, whether the entry point took them off or not.
    .text
    .globl _lumicador_entry_call
    .globl lumicador_entry_call
_lumicador_entry_call:
lumicador_entry_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %esp, %esi           // before the arguments; kept by both conventions
    movl 12(%ebp), %ecx       // count
    cmpl $3, %ecx
    jb 1f
    pushl 24(%ebp)            // c
1:  cmpl $2, %ecx
    jb 2f
    pushl 20(%ebp)            // b
2:  cmpl $1, %ecx
    jb 3f
    pushl 16(%ebp)            // a
3:  call *8(%ebp)
    movl %esi, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

#if defined(__ELF__)
    .section .note.GNU-stack,"",@progbits
#endif
