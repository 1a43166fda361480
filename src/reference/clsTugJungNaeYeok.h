#pragma once

#include "platform/GridArray.h"

// Public class: the host's special-note code lists.
class clsTugJungNaeYeok {
public:
    // The first creation of either public class in the process runs the start-up routine.
    clsTugJungNaeYeok();

    // Resize the host's table to 5 rows and 2 columns and fill it with the statement-level
    // (MT...) or the line-level (JS..., JT..., JX...) special-note codes and their names.
    // Both return 0 in every case.
    int SetUpMyeongTugJung(GridArray& xTarget);
    int SetUpJulTugJung(GridArray& xTarget);
};
