/* The way in and out of every QMC_ export (x86-64 Linux).
 *
 * An unload waits until no caller is left inside the library, because the
 * library's code is unmapped as soon as the unload returns. A count of the
 * callers inside does that only if taking a caller out of it is the last
 * thing the caller does with the library's code: a caller put aside by the
 * scheduler just after it let the unloader go must not come back to an
 * instruction of ours. So each export's symbol is a thunk here that enters
 * the gate with the export's body (its C++ definition, renamed at compile
 * time); the gate counts the caller in, calls the body with the caller's
 * arguments as they came, and jumps with the result to the leave step. That
 * step runs from a copy outside the library (library_callers.cpp maps it at
 * load): it counts the caller out, wakes the unloader when it waits for this
 * count, and returns straight to the caller.
 *
 * Counts are kept in 256 words, 64 bytes apart, picked by the thread
 * pointer: threads calling side by side rarely share a cache line. A word
 * holds the callers inside, and its top bit while the unloader sleeps on it.
 * Each thread also counts its own calls under way (quelvo_gate_depth, a
 * thread-local word): an unload on a thread inside a call (exit from a
 * callback) does not wait for that thread, and a child made by fork keeps
 * only the forking thread's counts.
 * Registers: the thunks and the gate use only rax, r10 and r11 before the
 * body (never an argument register) and leave every return register to the
 * leave step, which keeps them.
 */
#if defined(__x86_64__) && defined(__linux__)

#if defined(__CET__)
#define QUELVO_ENDBR endbr64
#else
#define QUELVO_ENDBR
#endif

	.text
	.hidden	quelvo_callers

/* reg = the address of the calling thread's count word (uses r10): the top
 * byte of the thread pointer times 2^64 / the golden ratio (Fibonacci
 * hashing), which spreads threads whose pointers lie a stack apart over all
 * the words. */
	.macro	quelvo_caller_word reg
	movq	%fs:0, \reg
	movabsq	$0x9e3779b97f4a7c15, %r10
	imulq	%r10, \reg
	shrq	$56, \reg
	shlq	$6, \reg
	leaq	quelvo_callers(%rip), %r10
	addq	%r10, \reg
	.endm

/* The gate for bodies with `words` arguments on the stack: r11 = the body.
 * The body finds its stack arguments where the caller put them relative to
 * its return address, so the gate pushes copies of them below its own. */
	.macro	quelvo_gate words
	.globl	quelvo_export_gate\words
	.hidden	quelvo_export_gate\words
	.type	quelvo_export_gate\words, @function
	.p2align 4
quelvo_export_gate\words:
	.cfi_startproc
	quelvo_caller_word %rax
	lock incl (%rax)
	movq	quelvo_gate_depth@gottpoff(%rip), %rax
	incl	%fs:(%rax)
	.if (\words % 2) == 0
	subq	$8, %rsp		/* the body starts 16-byte aligned, as after any call */
	.cfi_adjust_cfa_offset 8
	.endif
	.rept	\words
	pushq	(8 * \words + 8 * ((\words + 1) % 2))(%rsp)
	.cfi_adjust_cfa_offset 8
	.endr
	call	*%r11
	addq	$(8 * \words + 8 * ((\words + 1) % 2)), %rsp
	.cfi_adjust_cfa_offset -(8 * \words + 8 * ((\words + 1) % 2))
	movq	quelvo_gate_depth@gottpoff(%rip), %rdi
	decl	%fs:(%rdi)
	quelvo_caller_word %rdi
	jmp	*quelvo_leave(%rip)
	.cfi_endproc
	.size	quelvo_export_gate\words, .-quelvo_export_gate\words
	.endm

	quelvo_gate 0
	quelvo_gate 1
	quelvo_gate 2

/* One export: its public symbol enters the gate with its body. */
	.macro	quelvo_export name, words
	.globl	\name
	.type	\name, @function
	.hidden	quelvo_body_\name
	.p2align 4
\name:
	.cfi_startproc
	QUELVO_ENDBR
	leaq	quelvo_body_\name(%rip), %r11
	jmp	quelvo_export_gate\words
	.cfi_endproc
	.size	\name, .-\name
	.endm

#include "export_list.inc"

/* The calling thread's count word (rax), for the unload and the child of a
 * fork, which must tell the thread's own calls from those of others. */
	.globl	quelvo_own_caller_word
	.hidden	quelvo_own_caller_word
	.type	quelvo_own_caller_word, @function
	.p2align 4
quelvo_own_caller_word:
	.cfi_startproc
	QUELVO_ENDBR
	quelvo_caller_word %rax
	ret
	.cfi_endproc
	.size	quelvo_own_caller_word, .-quelvo_own_caller_word

/* The leave step: rdi = the count word. Counts the caller out; while the
 * unloader sleeps on the word, every leave wakes it (futex wake, private):
 * an unload on a thread inside a call waits for the word to fall to that
 * thread's own count, not to 0. Then returns to the export's caller.
 * Position-independent and self-contained: it runs from a copy. */
	.section .text.quelvo_leave, "ax", @progbits
	.globl	quelvo_leave_code
	.hidden	quelvo_leave_code
	.globl	quelvo_leave_code_end
	.hidden	quelvo_leave_code_end
	.type	quelvo_leave_code, @function
	.p2align 6
quelvo_leave_code:
	.cfi_startproc
	QUELVO_ENDBR
	movl	$-1, %ecx
	lock xaddl %ecx, (%rdi)
	testl	%ecx, %ecx		/* the top bit: the unloader sleeps on the word */
	jns	1f
	pushq	%rax
	.cfi_adjust_cfa_offset 8
	pushq	%rdx
	.cfi_adjust_cfa_offset 8
	movl	$202, %eax		/* futex */
	movl	$129, %esi		/* FUTEX_WAKE | FUTEX_PRIVATE_FLAG */
	movl	$1, %edx		/* the unloader */
	syscall
	popq	%rdx
	.cfi_adjust_cfa_offset -8
	popq	%rax
	.cfi_adjust_cfa_offset -8
1:	ret
	.cfi_endproc
	.size	quelvo_leave_code, .-quelvo_leave_code
quelvo_leave_code_end:

/* Where the gate leaves through: this copy until start-up has mapped one
 * outside the library. */
	.data
	.p2align 3
	.globl	quelvo_leave
	.hidden	quelvo_leave
	.type	quelvo_leave, @object
quelvo_leave:
	.quad	quelvo_leave_code
	.size	quelvo_leave, 8

#if defined(__CET__)
	.section .note.gnu.property, "a"
	.p2align 3
	.long	4
	.long	16
	.long	5			/* NT_GNU_PROPERTY_TYPE_0 */
	.string	"GNU"
	.long	0xc0000002		/* GNU_PROPERTY_X86_FEATURE_1_AND */
	.long	4
	.long	__CET__
	.p2align 3
#endif

#endif

	.section .note.GNU-stack, "", @progbits
