// The generated-texture tests run inside the engine's start-up order with the 2-D texture class
// registered.

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] { Texture2D::RegisterClass(); });
}
