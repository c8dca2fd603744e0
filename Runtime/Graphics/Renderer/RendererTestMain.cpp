// The renderer tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, class callbacks, and the job system (4 workers: bounds updates
// and sprite tiling run on them), stopped before the registry cleanups.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

void RegisterRendererTestTypes();
void RegisterUpdateManagerTestTypes();
void RegisterSpriteRendererTestTypes();
void RegisterSkinnedMeshRendererTestTypes();

int main(int argc, char** argv)
{
    DeviceInfoOverride::SetProcessorCount(5);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterRendererTestTypes();
        RegisterUpdateManagerTestTypes();
        RegisterSpriteRendererTestTypes();
        RegisterSkinnedMeshRendererTestTypes();
    }, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
