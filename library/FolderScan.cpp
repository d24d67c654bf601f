// Placeholder until the text library lands.
#include "library/TextLibrary.h"

void BuildLibrary() {}
void SortLibrary() {}
void ShuffleLibrary() {}
