// The serialization tests run inside the engine's start-up order, with the object-model test
// types and their own.

#include "Runtime/TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "Runtime/TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/TestSupport/ObjectModel/SerializeTestTypes.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterBaseClassesTestTypes();
        RegisterGameObjectTestTypes();
        RegisterScriptStandInTestType();
        RegisterSerializeTestTypes();
    });
}
