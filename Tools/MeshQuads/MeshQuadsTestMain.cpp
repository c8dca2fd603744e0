// The mesh quads' tests run inside the engine's start-up order with the classes their data
// holds: shaders, materials and meshes.

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
    });
}
