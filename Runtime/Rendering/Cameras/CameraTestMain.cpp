// The camera tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering (every texture class: the render settings bind the generated
// textures), class callbacks (the graphics settings' class makes the render manager) and the
// sprite renderer's row of the renderer-type table.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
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
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterSpriteRendererCallbacks();
        RegisterCameraTypes();
        RegisterCameraCullingTestTypes();
    });
}
