// The GI draw tests (the meta pass and the GI images on the OpenGL ES device) run inside the
// engine's start-up order with what they draw registered: game objects, meshes and their
// renderers, shaders and materials, textures and render textures, the lighting managers.

#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterShaderTypes();
        RegisterTextureClasses();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        RegisterRendererTypes();
        RegisterCameraTypes();
    });
}
