// The tree of ctest's library_big fixture (tests/CMakeLists.txt): "tree",
// 2,000 folders of 100 files (one .txt and 99 .dat in each, so no file of
// kind 5, Pascal, and 2,000 of kind 0), and folders "times-N" of N links to
// it, so that a walk can be made as long as a test needs on any machine.
#ifndef TAVRELLE_TEST_BIG_TREE_H
#define TAVRELLE_TEST_BIG_TREE_H

#include <windows.h>
#include <string>

enum { BIG_TREE_FILES = 200000 };

// Milliseconds a plain recursive listing of folder takes here; *files gets
// the number of files listed.
DWORD ListingTime(const std::string &folder, int *files);

// A folder of the fixture (root: its Windows path) whose walk takes at least
// atLeast milliseconds here, as a plain listing of the tree, timed once (after
// one listing that fills the caches), says: the tree itself, or the fewest
// links to it that take that long, up to 64. *walk gets the time the listing
// says the folder's walk takes; the saver's walk, which also looks for links
// that lead back, takes longer still. Empty when the fixture is missing.
std::string FolderWalkedInAtLeast(const std::string &root, DWORD atLeast, DWORD *walk);

#endif
