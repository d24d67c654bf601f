// The index's paths: versions 2 to 4 as git writes them, and any cut or
// damaged file read without harm.
#include "library/GitIndex.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

void PutBig32(std::string *out, unsigned value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back((char)((value >> shift) & 0xFF));
}

// An index as git lays it out: each entry's fixed fields (mode at byte 24),
// a 20-byte object name, its flags and its path, NUL-padded to 8 bytes in
// versions 2 and 3; in version 4 a path is the bytes to drop from the one
// before, as a varint, and what follows them.
std::string IndexOf(unsigned version, const std::vector<std::string> &paths, unsigned mode = 0100644)
{
    std::string out = "DIRC";
    PutBig32(&out, version);
    PutBig32(&out, (unsigned)paths.size());
    std::string previous;
    for (const std::string &path : paths) {
        size_t start = out.size();
        out.append(24, '\0');
        PutBig32(&out, mode);
        out.append(12, '\0');
        out.append(20, '\x5A');
        unsigned length = (unsigned)std::min<size_t>(path.size(), 0xFFF);
        out.push_back((char)(length >> 8));
        out.push_back((char)(length & 0xFF));
        if (version == 4) {
            size_t common = 0;
            while (common < previous.size() && common < path.size() && previous[common] == path[common])
                ++common;
            size_t drop = previous.size() - common;   // below 128 in these tests: one byte
            out.push_back((char)drop);
            out += path.substr(common);
            out.push_back('\0');
        } else {
            out += path;
            out.push_back('\0');
            while ((out.size() - start) % 8)
                out.push_back('\0');
        }
        previous = path;
    }
    return out;
}

bool Tracks(const TrackedPaths &tracked, const char *path)
{
    return IsTrackedPath(&tracked, path, strlen(path));
}

bool Holds(const TrackedPaths &tracked, const char *folder)
{
    return HoldsTrackedPaths(&tracked, folder, strlen(folder));
}

} // namespace

TEST(GitIndex, EveryVersionGivesItsPathsFoldedAsCoreIgnorecaseComparesThem)
{
    const std::vector<std::string> paths = { "Dist/App.js", "dist-old/x.js", "docs/a.md", "docs/ab/c.md",
                                             "src/lib/util.ts", "src/main.ts", "top.c" };
    for (unsigned version : { 2u, 3u, 4u }) {
        const std::string bytes = IndexOf(version, paths);
        TrackedPaths tracked;
        ASSERT_TRUE(ParseTrackedPaths((const unsigned char *)bytes.data(), bytes.size(), &tracked)) << version;
        EXPECT_EQ((int)paths.size(), tracked.count) << version;
        EXPECT_TRUE(Tracks(tracked, "dist/app.JS")) << version;
        EXPECT_TRUE(Tracks(tracked, "src/lib/util.ts")) << version;
        EXPECT_TRUE(Tracks(tracked, "top.c")) << version;
        EXPECT_FALSE(Tracks(tracked, "src/lib")) << version;
        EXPECT_FALSE(Tracks(tracked, "top")) << version;
        EXPECT_TRUE(Holds(tracked, "DIST")) << version;
        EXPECT_TRUE(Holds(tracked, "docs/ab")) << version;
        EXPECT_TRUE(Holds(tracked, "src")) << version;
        EXPECT_FALSE(Holds(tracked, "dis")) << version;
        EXPECT_FALSE(Holds(tracked, "top.c")) << version;
        EXPECT_FALSE(Holds(tracked, "docs/a")) << version;
        FreeTrackedPaths(&tracked);
    }
}

// A sparse index's folder entries name no file.
TEST(GitIndex, FolderEntriesAreNoFiles)
{
    const std::string bytes = IndexOf(2, { "vendor/" }, 0040000);
    TrackedPaths tracked;
    ASSERT_TRUE(ParseTrackedPaths((const unsigned char *)bytes.data(), bytes.size(), &tracked));
    EXPECT_EQ(0, tracked.count);
    FreeTrackedPaths(&tracked);
}

// Cut anywhere, or with its lengths damaged, an index parses to nothing
// and reads no byte past its end (the copy is exactly as long as the cut).
TEST(GitIndex, CutOrDamagedIndexesGiveNothing)
{
    for (unsigned version : { 2u, 4u }) {
        const std::string whole = IndexOf(version, { "a/b.c", "a/bc.d", "e.f" });
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            std::vector<unsigned char> bytes(whole.begin(), whole.begin() + (long)cut);
            TrackedPaths tracked;
            bool parsed = ParseTrackedPaths(bytes.data(), bytes.size(), &tracked);
            // Version 2 pads its last entry: a cut in the padding alone still holds every path.
            EXPECT_TRUE(!parsed || (version == 2 && cut >= whole.size() - 8)) << version << " cut at " << cut;
            FreeTrackedPaths(&tracked);
        }
    }
    std::string wrongLength = IndexOf(2, { "a/b.c" });
    wrongLength[12 + 24 + 4 + 12 + 20 + 1] = 9;   // the path's length in its flags
    TrackedPaths tracked;
    EXPECT_FALSE(ParseTrackedPaths((const unsigned char *)wrongLength.data(), wrongLength.size(), &tracked));
    std::string tooMany = IndexOf(2, { "a" });
    tooMany[11] = 100;   // more entries than bytes for them
    EXPECT_FALSE(ParseTrackedPaths((const unsigned char *)tooMany.data(), tooMany.size(), &tracked));
    EXPECT_FALSE(ParseTrackedPaths((const unsigned char *)"DIRC\0\0\0\x05\0\0\0\0", 12, &tracked));
}
