// The tile-map tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks (which register the recorder's message handlers).

#include "Modules/Grid/GridModule.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Modules/Tilemap/Public/TilemapTestTypes.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterGridTypes();
        RegisterTilemapTypes();
        RegisterTilemapTestTypes();
    });
}
