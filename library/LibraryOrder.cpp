#include "library/LibraryOrder.h"

#include "saver/SaverState.h"
#include "text/TextEncoding.h"
#include "platform/Allocate.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

enum {
    NAME_CODE_PAGE = TEXT_CODE_PAGE,
    UNSPELLABLE = 0xFD   // no byte of code page 932 text: after every spellable character
};

// A path and its key, for the sort.
struct KeyedPath {
    char *key;
    WCHAR *path;
};

int CompareKeyed(const void *a, const void *b)
{
    return CompareNoCase(((const KeyedPath *)a)->key, ((const KeyedPath *)b)->key);
}

// The key of one character (one or two UTF-16 units) into out; its length.
size_t CharacterKey(const WCHAR *units, int count, char out[4])
{
    BOOL lacking = FALSE;
    int bytes = WideCharToMultiByte(NAME_CODE_PAGE, WC_NO_BEST_FIT_CHARS, units, count, out, 2, NULL, &lacking);
    if (bytes > 0 && !lacking)
        return (size_t)bytes;
    unsigned codePoint = units[0];
    if (count == 2)
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[1] - 0xDC00u);
    out[0] = (char)UNSPELLABLE;
    out[1] = (char)(0x80 | (codePoint >> 14));
    out[2] = (char)(0x80 | ((codePoint >> 7) & 0x7F));
    out[3] = (char)(0x80 | (codePoint & 0x7F));
    return 4;
}

unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 0x20) : c;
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

int NextRandom(RandomGenerator *generator)
{
    // Unsigned arithmetic wraps modulo 2^32 wherever unsigned is 32 bits wide.
    generator->state = generator->state * 214013u + 2531011u;
    return (int)((generator->state >> 16) & 0x7FFF);
}

void NameKey(const WCHAR *path, char *key, size_t capacity)
{
    key[0] = 0;
    if (capacity == 0)
        return;
    // Nearly every path is spelled whole at once; only the others go
    // character by character.
    BOOL lacking = FALSE;
    int whole = WideCharToMultiByte(NAME_CODE_PAGE, WC_NO_BEST_FIT_CHARS, path, -1, key, (int)capacity,
                                    NULL, &lacking);
    if (whole > 0 && !lacking)
        return;
    size_t length = 0;
    for (const WCHAR *p = path; *p;) {
        int units = (p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
        char bytes[4];
        size_t count = CharacterKey(p, units, bytes);
        if (length + count >= capacity)
            break;
        memcpy(key + length, bytes, count);
        length += count;
        p += units;
    }
    key[length] = 0;
}

// Each key is made once, before the sort.
void SortLibrary(SaverState *state)
{
    int count = state->fileCount;
    if (count < 2)
        return;
    KeyedPath *keyed = (KeyedPath *)AllocateOrExit((size_t)count * sizeof(KeyedPath));
    char key[NAME_KEY_SIZE];
    for (int i = 0; i < count; ++i) {
        NameKey(state->fileList[i], key, sizeof key);
        size_t size = strlen(key) + 1;
        keyed[i].key = (char *)AllocateOrExit(size);
        memcpy(keyed[i].key, key, size);
        keyed[i].path = state->fileList[i];
    }
    qsort(keyed, (size_t)count, sizeof(KeyedPath), CompareKeyed);
    for (int i = 0; i < count; ++i) {
        state->fileList[i] = keyed[i].path;
        free(keyed[i].key);
    }
    free(keyed);
}

void ShuffleLibraryFrom(SaverState *state, unsigned seed)
{
    int count = state->fileCount;
    if (count < 1)
        return;
    RandomGenerator generator = { seed };
    // The partner comes from the whole library, not from the entries still to
    // place: two windows started in the same second show the same order.
    for (int i = 0; i < count; ++i) {
        int j = NextRandom(&generator) % count;
        WCHAR *entry = state->fileList[i];
        state->fileList[i] = state->fileList[j];
        state->fileList[j] = entry;
    }
}

void ShuffleLibrary(SaverState *state)
{
    ShuffleLibraryFrom(state, (unsigned)time(0));
}

void OrderLibrary(SaverState *state)
{
    if (state->displayOrder == ORDER_RANDOM)
        ShuffleLibrary(state);
    else
        SortLibrary(state);
}
