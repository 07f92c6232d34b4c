// The C library's copies in a standalone module move four bytes at a time; compiled with bulk
// memory, each of these is one instruction (memory.copy, memory.fill), as fast as the host's
// own copy. The linker takes them in place of the library's.
#include <stddef.h>

void* memcpy(void* restrict dest, const void* restrict src, size_t n) {
  return __builtin_memcpy(dest, src, n);
}

void* memmove(void* dest, const void* src, size_t n) { return __builtin_memmove(dest, src, n); }

void* memset(void* dest, int c, size_t n) { return __builtin_memset(dest, c, n); }
