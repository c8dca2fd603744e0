// The player loop and frame tests run inside the object model's start-up with the time and
// input managers' classes registered.

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Input/InputRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] { RegisterInputTypes(); });
}
