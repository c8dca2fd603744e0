// The mesh tests run inside the engine's start-up order (the half-float table and the
// registry's statics come from it); they register no classes of their own.

#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {});
}
