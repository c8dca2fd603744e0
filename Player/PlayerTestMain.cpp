// The player loop and frame tests run inside the object model's start-up with the time and
// input managers' classes registered, and the render texture classes the custom render texture
// cell draws into.

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterInputTypes();
        RegisterMiscTypes();
        RegisterShaderTypes();
        RegisterTextureClasses();
        RenderTexture::RegisterClass();
        CustomRenderTexture::RegisterClass();
    });
}
