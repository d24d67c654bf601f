// UTF-8 sequences, for the decoder and the reader's tab stops alike: what a
// lead byte promises, and a character the decoder stored read back. Inline,
// as both run once a byte.
#ifndef TAVRELLE_UTF8_H
#define TAVRELLE_UTF8_H

// What a UTF-8 lead byte promises: the continuation bytes that follow, the
// range the first of them must lie in (which rules out overlong forms,
// surrogates and code points above U+10FFFF) and the lead's own bits.
struct Utf8Lead {
    int continuations;
    int low, high;
    int bits;
};

inline int DescribeUtf8Lead(int byte, Utf8Lead *lead)
{
    lead->low = 0x80;
    lead->high = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead->continuations = 1;
        lead->bits = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        lead->continuations = 2;
        lead->bits = byte & 0x0F;
        if (byte == 0xE0)
            lead->low = 0xA0;
        else if (byte == 0xED)
            lead->high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        lead->continuations = 3;
        lead->bits = byte & 0x07;
        if (byte == 0xF0)
            lead->low = 0x90;
        else if (byte == 0xF4)
            lead->high = 0x8F;
    } else {
        return 0;
    }
    return 1;
}

// The code point of the UTF-8 character at p (one DecodeLine stored, so
// sound) and its byte count.
inline int DecodeStoredUtf8(const char *p, int *count)
{
    const unsigned char *u = (const unsigned char *)p;
    Utf8Lead lead;
    if (u[0] < 0x80 || !DescribeUtf8Lead(u[0], &lead)) {
        *count = 1;
        return u[0];
    }
    int codePoint = lead.bits;
    int k = 1;
    for (; k <= lead.continuations && (u[k] & 0xC0) == 0x80; ++k)
        codePoint = codePoint << 6 | (u[k] & 0x3F);
    *count = k;
    return codePoint;
}

#endif
