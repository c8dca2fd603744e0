// The GI tests run inside the engine's start-up order with the texture classes registered (the
// system textures are engine objects).

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] { Texture2D::RegisterClass(); });
}
