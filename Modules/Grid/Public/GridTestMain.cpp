// The grid tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks (which register the recorder's message handler).

#include "Modules/Grid/GridModule.h"
#include "Modules/Grid/Public/GridTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/GameCode/GameCodeRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterGridTypes();
        RegisterGridTestTypes();
    });
}
