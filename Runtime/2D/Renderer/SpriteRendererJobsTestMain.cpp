// The sprite render node tests run inside the engine's start-up order: registry initialisers,
// type registration and numbering, class callbacks, the job system (sprite tiling runs on it)
// and the sprite renderer's row of the renderer-type table.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    DeviceInfoOverride::SetProcessorCount(3);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterSpriteRendererCallbacks();
    }, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
