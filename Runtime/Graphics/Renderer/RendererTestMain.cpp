// The renderer tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks.

#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

void RegisterRendererTestTypes();

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        RegisterRendererTypes();
        RegisterRendererTestTypes();
    });
}
