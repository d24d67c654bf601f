// The one policy for a failed allocation. Memory the saver cannot do its work
// without (the record's arrays, the ring, the line buffers, the library's
// paths, the settings file's decoded text) comes from these functions: when none is left they end the process
// at once with ERROR_NOT_ENOUGH_MEMORY as its exit code, the screen given back
// as the system gives it back, rather than going on with a null pointer.
// Memory that only makes a thing faster or wider (the ring's bands, a file's
// look-ahead, a long line's tab expansion) is asked of malloc and checked
// where it is asked for; without it the work is done the plain way.
#ifndef TAVRELLE_ALLOCATE_H
#define TAVRELLE_ALLOCATE_H

#include <stddef.h>

void *AllocateOrExit(size_t size);                    // malloc
void *AllocateZeroedOrExit(size_t count, size_t size); // calloc, the product checked
void *ReallocateOrExit(void *block, size_t size);     // realloc

#endif
