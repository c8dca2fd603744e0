// The object-model tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, message numbering, manager table, class callbacks.

#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/Object.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

// The first two run-time IDs of the process, taken before any test makes an object.
int32_t g_FirstRunTimeInstanceIDs[2];

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterBaseClassesTestTypes();
            RegisterGameObjectTestTypes();
            RegisterScriptStandInTestType();
        },
        [] {
            g_FirstRunTimeInstanceIDs[0] = Object::NewInstanceID();
            g_FirstRunTimeInstanceIDs[1] = Object::NewInstanceID();
        });
}
