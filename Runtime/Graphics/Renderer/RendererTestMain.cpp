// The renderer tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks.

#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

void RegisterRendererTestTypes();
void RegisterUpdateManagerTestTypes();

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        RegisterRendererTypes();
        RegisterRendererTestTypes();
        RegisterUpdateManagerTestTypes();
    });
}
