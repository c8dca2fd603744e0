// The terrain tests run inside the engine's start-up order: the run-time statics (the interned
// property names, the tree wind manager) are up before any test.

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {});
}
