// Ordering the library: the comparison that folds ASCII letters only, the name
// order, and the shuffle with its own generator.
#ifndef TAVRELLE_LIBRARY_ORDER_H
#define TAVRELLE_LIBRARY_ORDER_H

#include "saver/SaverState.h"

#include <windows.h>

#include "text/FilePath.h"

// -1, 0 or +1. Only the bytes "A" to "Z" are folded, each byte alone, so the
// result is the same under every locale; other bytes compare as unsigned.
int CompareNoCase(const char *a, const char *b);

enum { NAME_KEY_SIZE = 4 * FILE_PATH_LIMIT + 1 };   // a key of a path of up to FILE_PATH_LIMIT characters

// The bytes name order compares a path by (with CompareNoCase), into key of
// capacity bytes: the path's code page 932 bytes, so that names that code
// page can spell keep the order of their Shift-JIS bytes on every system.
// A character it cannot spell becomes 0xFD, which no code page 932 text
// holds, then its code point in three bytes of seven bits each (high bit
// set): it sorts after every character code page 932 can spell, and such
// characters among themselves by code point. A path too long for key is cut.
void NameKey(const WCHAR *path, char *key, size_t capacity);

// Orders the library's paths by their keys; fewer than two stay as they are.
void SortLibrary(SaverState *state);

// The shuffle's generator: s = s * 214013 + 2531011 (mod 2^32), yielding
// bits 16 to 30 of s, 0 to 32767. Seeded by setting state; each shuffle has its own.
struct RandomGenerator {
    unsigned state;
};
int NextRandom(RandomGenerator *generator);

// Permutes the library, seeded from the clock: the partner of each entry is
// drawn from the whole library.
void ShuffleLibrary(SaverState *state);
// ShuffleLibrary with the seed given, for a repeatable order.
void ShuffleLibraryFrom(SaverState *state, unsigned seed);

// The order the settings ask for, as the saver window orders its library
// (StartShow): ShuffleLibrary when displayOrder is 1, SortLibrary for any
// other value.
void OrderLibrary(SaverState *state);

#endif
