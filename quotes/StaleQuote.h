#pragma once

#include "GridControl.h"

// A row whose quote could not be fetched keeps its last prices; its code is greyed so the user can tell
// they are old, and its code's tooltip says why. A good quote takes the mark away.
void MarkQuoteStale(GridControl& grid, int row, bool stale);
bool IsQuoteStale(const GridControl& grid, int row);
