/* A module loaded at run time with thread-local storage of its own: the
   loader gives each thread that touches it a block of its own, allocated
   on first use (a toolkit's input or settings module, a GL driver). */
__thread char g_block[40];

void *thread_local_block(void) { return g_block; }
