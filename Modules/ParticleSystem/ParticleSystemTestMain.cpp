// The particle tests run inside the engine's start-up order (the memory manager and the type
// registry the transfers use), with the module's classes (and a test listener of adds) and the
// textures the shape module samples, the force fields' volumes, the sheet's sprites and the materials registered, the module initialised
// and the job system the update jobs run on.

#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Renderer/SkinnedMeshRenderer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            // The behaviours the force fields are.
            RegisterGameCodeTypes();
            RegisterRendererTypes();
            RegisterParticleSystemTypes();
            RegisterParticleSystemTestTypes();
            // The shape module's textures.
            Texture2D::RegisterClass();
            // The force fields' vector textures.
            Texture3D::RegisterClass();
            // The renderer's meshes.
            Mesh::RegisterClass();
            // The shape's skinned sources: the player registers no type for the class.
            GetTypeManager().RegisterType(
                MakeObjectTypeRegistration<SkinnedMeshRenderer>("SkinnedMeshRenderer", "", "Tests", TestClassIDs::kParticleSystem + 2));
            // The sheet's sprites and the renderer's materials.
            Sprite::RegisterClass();
            RegisterShaderTypes();
            // The lights module's templates.
            Light::RegisterClass("Core");
            InitializeParticleModule();
            CreateLightManager();
        },
        &InitializeJobSystem, [] {
            DestroyLightManager();
            CleanupParticleModule();
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
