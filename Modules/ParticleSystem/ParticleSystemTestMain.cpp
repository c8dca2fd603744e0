// The particle value tests run inside the engine's start-up order (the memory manager and the
// type registry the transfers use).

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {});
}
