/*
 * Wraps malloc, calloc and realloc so that callers get a usable block or the process ends; a zero
 * size becomes one byte, because null could otherwise be a successful answer.
 */
#include "platform/Allocate.h"

#include <windows.h>
#include <stdlib.h>

static void OutOfMemory()
{
    ExitProcess(ERROR_NOT_ENOUGH_MEMORY);
}

void *AllocateOrExit(size_t size)
{
    void *block = malloc(size ? size : 1);
    if (!block)
        OutOfMemory();
    return block;
}

void *AllocateZeroedOrExit(size_t count, size_t size)
{
    // Dividing avoids the overflow it tests for: with 32-bit sizes of 16, counts above 0x0FFFFFFF
    // end the process.
    if (size != 0 && count > (size_t)-1 / size)
        OutOfMemory();
    void *block = calloc(count ? count : 1, size ? size : 1);
    if (!block)
        OutOfMemory();
    return block;
}

void *ReallocateOrExit(void *block, size_t size)
{
    void *moved = realloc(block, size ? size : 1);
    if (!moved)
        OutOfMemory();
    return moved;
}
