// The XR tests whose plug-in works on threads (input devices connected from a thread of its own,
// the kinds' queries on jobs), in a program without the script runtime so that they also run
// under ThreadSanitizer: the object model and the job system, nothing more (the XR script classes
// are then absent, and the manager makes no script mirrors).
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {}, &InitializeJobSystem);
}
