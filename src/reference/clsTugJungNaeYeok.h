#pragma once

#include "platform/GridArray.h"

// Public class: the host's special-note code lists.
class clsTugJungNaeYeok {
public:
    // The first creation of either public class in the process runs the start-up routine.
    clsTugJungNaeYeok();
};
