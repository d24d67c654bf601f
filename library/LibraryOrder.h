// Ordering the library: the comparison that folds ASCII letters only, the name
// order, and the shuffle with its own generator.
#ifndef TAVRELLE_LIBRARY_ORDER_H
#define TAVRELLE_LIBRARY_ORDER_H

// -1, 0 or +1. Only the bytes "A" to "Z" are folded, each byte alone, so the
// result is the same under every locale; other bytes compare as unsigned.
int CompareNoCase(const char *a, const char *b);

// The shuffle's generator: s = s * 214013 + 2531011 (mod 2^32), yielding
// bits 16 to 30 of s, 0 to 32767.
void SeedGenerator(unsigned seed);
int NextRandom();

// ShuffleLibrary with the seed given, for a repeatable order.
void ShuffleLibraryFrom(unsigned seed);

#endif
