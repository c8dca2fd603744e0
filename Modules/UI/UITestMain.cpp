// The canvas tests run inside the object model: the slots' materials are live objects.
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {});
}
