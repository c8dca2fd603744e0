// The XR input tests whose plug-in connects devices from a thread of its own, in a program
// without the script runtime so that they also run under ThreadSanitizer: the object model and
// nothing more (the XR script classes are then absent, and the manager makes no script mirrors).
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {});
}
