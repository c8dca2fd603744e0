// The graphics tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks.

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Graphics/GraphicsRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGraphicsTypes();
    });
}
