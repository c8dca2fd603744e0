// The time and input tests run inside the engine's start-up order, with their classes registered.

#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/Input/InputRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] { RegisterInputTypes(); });
}
