// The loading and scene tests run inside the engine's start-up order, with the game-code types
// and the test game objects registered.

#include "Runtime/BaseClasses/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/GameCode/GameCodeRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterGameObjectTestTypes();
    });
}
