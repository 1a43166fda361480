#include "clsTugJungNaeYeok.h"

#include "startup/modGlobal.h"

clsTugJungNaeYeok::clsTugJungNaeYeok() {
    modGlobal::EnsureStarted();
}
