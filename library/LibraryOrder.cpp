#include "library/LibraryOrder.h"

#include "library/TextLibrary.h"

#include <stdlib.h>
#include <time.h>

namespace {

unsigned generatorState;

unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 0x20) : c;
}

int ComparePaths(const void *a, const void *b)
{
    return CompareNoCase(*(const char *const *)a, *(const char *const *)b);
}

} // namespace

int CompareNoCase(const char *a, const char *b)
{
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    for (;; ++x, ++y) {
        unsigned char p = FoldAscii(*x);
        unsigned char q = FoldAscii(*y);
        if (p != q)
            return p < q ? -1 : 1;
        if (p == 0)
            return 0;
    }
}

void SeedGenerator(unsigned seed)
{
    generatorState = seed;
}

int NextRandom()
{
    // Unsigned arithmetic wraps modulo 2^32 wherever unsigned is 32 bits wide.
    generatorState = generatorState * 214013u + 2531011u;
    return (int)((generatorState >> 16) & 0x7FFF);
}

void SortLibrary()
{
    SaverState *state = GetSaverState();
    if (state->fileCount < 2)
        return;
    qsort(state->fileList, (size_t)state->fileCount, sizeof(char *), ComparePaths);
}

void ShuffleLibraryFrom(unsigned seed)
{
    SaverState *state = GetSaverState();
    int count = state->fileCount;
    if (count < 1)
        return;
    SeedGenerator(seed);
    // The partner comes from the whole library, not from the entries still to
    // place: two windows started in the same second show the same order.
    for (int i = 0; i < count; ++i) {
        int j = NextRandom() % count;
        char *entry = state->fileList[i];
        state->fileList[i] = state->fileList[j];
        state->fileList[j] = entry;
    }
}

void ShuffleLibrary()
{
    ShuffleLibraryFrom((unsigned)time(0));
}
