// The text library's walk: the files of one kind found under textFolder,
// put into the record's fileList as wide full paths.
#ifndef TAVRELLE_FOLDER_SCAN_H
#define TAVRELLE_FOLDER_SCAN_H

#include "saver/SaverState.h"

// Builds the library from the settings in the record, walking the tree before
// it returns. The tree is walked once whatever the kind, each entry matched
// against the kind's lists (library/FileKinds.h): every file of the first
// list in walk order, then every file of the next, and so on, cut so that
// fileCount never passes maxSearchFiles. Folders and files are listed by
// their wide names; subfolders are walked, depth first, only when
// searchSubfolders is 1.
//
// In random order (displayOrder 1) every file the kind takes, anywhere in the
// tree, is as likely as any other to be among the maxSearchFiles kept, the
// whole tree being walked once; by name the first files of the walk are kept.
// Kinds SOURCE_KIND and TEXT_KIND take the user's own files: they pass over
// version-control folders (IsVersionControlEntry), what git's ignore rules
// leave out (library/IgnoreRules.h; a folder left out is not entered) unless
// the repository tracks it (library/GitIndex.h), and generated files
// (IsGeneratedName).
void BuildLibrary(SaverState *state);
// BuildLibrary with the random order's draw seeded as given, for a
// repeatable library; BuildLibrary seeds it from the clock, as the shuffle is.
void BuildLibraryFrom(SaverState *state, unsigned seed);

// Whether the file at path starts as text (ReadsAsText of its first
// TEXT_LOOKAHEAD bytes, read into start): how TEXT_KIND judges a file whose
// name does not tell. Anything but a disk file (a device name such as
// nul.dat) is passed over unread.
bool StartsAsText(const WCHAR *path, unsigned char *start);

// The same library built on a worker thread, so that the caller's thread is
// free while a large tree is walked. StartLibraryScan reads the settings as
// BuildLibrary does and leaves the library alone; when there is nothing to
// walk (or no thread can be had) it builds the library at once and returns
// NULL. Otherwise exactly one of FinishLibraryScan, which puts into the
// record what BuildLibrary would have, and CancelLibraryScan, which stops
// the walk and gives back all it made, ends the scan; both wait for the
// thread and free the scan.
LibraryScan *StartLibraryScan(SaverState *state);
// Whether the walk has ended, without waiting for it.
int LibraryScanDone(const LibraryScan *scan);
void FinishLibraryScan(SaverState *state, LibraryScan *scan);
void CancelLibraryScan(LibraryScan *scan);

#endif
