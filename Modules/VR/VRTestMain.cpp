// The VR module's tests: the object model with the build settings, whose device list decides
// which definitions the registry keeps, and the player settings, whose stereo path chooses the
// eye textures' layout, and the texture classes the eye textures are made of.
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        BuildSettings::RegisterClass("Core");
        PlayerSettings::RegisterClass("Core");
        RegisterTextureClasses();
        RenderTexture::RegisterClass();
    });
}
