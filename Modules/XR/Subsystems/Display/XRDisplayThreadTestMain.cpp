// The display's textures and its bridge, in a program without the script runtime so that the
// requests from many threads also run under ThreadSanitizer: the object model with the player
// settings, the texture classes its render textures are made of, and the cameras the bridge
// answers for.
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        PlayerSettings::RegisterClass("Core");
        RegisterShaderTypes();
        RegisterGameCodeTypes();
        RegisterCameraTypes();
        RegisterTextureClasses();
    });
}
