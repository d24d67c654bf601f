/*
 * Fills the saver's file list by hand and can open its first entry, so the scroller starts without
 * a folder walk.
 */
#include "support/RecordLibrary.h"
#include "saver/LineScroller.h"
#include "saver/SaverWindow.h"
#include "support/TestSupport.h"

#include <stdlib.h>
#include <string.h>

void PutLibrary(const std::vector<std::string> &paths, SaverState *state)
{
    // Freed while fileCount still describes the old list.
    FreeStringArray(state->fileList, state->fileCount);
    // 1023 paths get 1024 slots and 1024 get 2048, so a NULL slot follows the last path.
    state->fileList = (WCHAR **)calloc((paths.size() / 1024 + 1) * 1024, sizeof(WCHAR *));
    for (size_t i = 0; i < paths.size(); ++i)
        state->fileList[i] = _wcsdup(Widen(paths[i]).c_str());
    state->fileCount = (int)paths.size();
    state->fileIndex = 0;
}

void OpenLibrary(const std::vector<std::string> &paths, SaverState *state)
{
    PutLibrary(paths, state);
    state->fileState = OpenCurrentFile(state) ? Reading : NeedFile;
}
