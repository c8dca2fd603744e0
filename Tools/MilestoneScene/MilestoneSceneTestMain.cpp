// The milestone scene's tests run inside the engine's start-up order with the classes the scene
// holds (shaders, materials, textures, meshes, sprites, game objects, mesh and sprite renderers,
// cameras, the mesh rewriter) and the sprite renderers' node fills.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Tools/MilestoneScene/MilestoneMeshRewriter.h"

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
        RegisterMilestoneMeshRewriterType();
    });
}
