#include "saver/SaverState.h"

static SaverState theSaverState;

SaverState *GetSaverState()
{
    return &theSaverState;
}
