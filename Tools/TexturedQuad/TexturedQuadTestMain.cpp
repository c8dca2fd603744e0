// The textured quad's tests run inside the engine's start-up order with the classes its data
// holds: shaders, materials and 2-D textures.

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        Material::RegisterClass("Core");
    });
}
