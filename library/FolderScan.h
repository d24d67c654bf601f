// The folder walk behind BuildLibrary.
#ifndef TAVRELLE_FOLDER_SCAN_H
#define TAVRELLE_FOLDER_SCAN_H

// Appends to the library (fileList, fileCount) the files under folder whose
// extension is one of extensions: first every match of extensions[0] in walk
// order, then every match of extensions[1], and so on, cut so that fileCount
// never passes cap. The tree is walked once, whatever the number of
// extensions, and no further than the result needs. The folder may end in one
// backslash, which is dropped; subfolders are walked, depth first, only when
// descend is 1. The extensions must differ from each other.
void ScanFolder(const char *folder, const char *const *extensions, int extensionCount,
                int descend, int cap);

#endif
