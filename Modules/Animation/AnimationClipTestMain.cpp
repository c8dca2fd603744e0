// The clip tests run inside the object model: the type manager resolves stored class IDs.

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {});
}
