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
void BuildLibrary(SaverState *state);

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
