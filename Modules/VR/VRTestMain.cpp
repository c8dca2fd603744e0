// The VR module's tests run in the object model with: the build settings, whose device list
// decides which definitions the registry keeps; the player settings, whose stereo path chooses
// the eye textures' layout; the texture classes the eye textures are made of; the shaders and
// materials their depth copies and the sky draw with; the cameras; the meshes and renderers of the
// XR splash's quad; and the input manager a device's quit request goes to.
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        BuildSettings::RegisterClass("Core");
        PlayerSettings::RegisterClass("Core");
        RegisterShaderTypes();
        RegisterGameCodeTypes();
        RegisterCameraTypes();
        RegisterTextureClasses();
        RegisterInputTypes();
        RegisterRendererTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
    });
}
