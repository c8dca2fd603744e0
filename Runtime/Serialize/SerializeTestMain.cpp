// The serialization tests run inside the engine's start-up order, with the object-model test
// types and their own.

#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"

// Defined beside the serialized-file tests that read them.
void RegisterSerializedFileTestTypes();

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterBaseClassesTestTypes();
        RegisterGameObjectTestTypes();
        RegisterScriptStandInTestType();
        RegisterSerializeTestTypes();
        RegisterSerializedFileTestTypes();
    });
}
