// The custom render texture tests run inside the engine's start-up order, with the texture,
// shader and material classes registered.

#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        RenderTexture::RegisterClass();
        CustomRenderTexture::RegisterClass();
    });
}
