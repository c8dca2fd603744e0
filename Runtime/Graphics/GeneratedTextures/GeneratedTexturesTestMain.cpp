// The generated-texture tests run inside the engine's start-up order with the texture classes registered.

#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] { RegisterTextureClasses(); });
}
