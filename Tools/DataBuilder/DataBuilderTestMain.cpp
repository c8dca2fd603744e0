// The data builder's tests run inside the engine's start-up order with the core types.

#include "Runtime/BaseClasses/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {});
}
