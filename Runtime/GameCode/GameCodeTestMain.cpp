// The frame-manager tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks (which create the behaviour managers).

#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/GameCodeTestTypes.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterGameCodeTestTypes();
        RegisterGameObjectTestTypes();
        RegisterMonoBehaviourType();
    });
}
