// The animator tests run inside the object model with the renderers its culling watches, the
// director and job system its graph runs on, the animation classes and the module's binding cache.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/AnimatorTestTypes.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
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
    // Comes ahead of the job system's start in the second callback. OnAllWorkersAsOnOne expects
    // more than one job thread, which must not depend on the machine running the tests.
    DeviceInfoOverride::SetProcessorCount(3);
    // The three callbacks register the types, start the services and stop them again.
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterGameCodeTypes();
        AnimationClip::RegisterClass();
        Avatar::RegisterClass();
        // The common base goes ahead of the two controller classes that the tests hand over as
        // PPtr<RuntimeAnimatorController>.
        RuntimeAnimatorController::RegisterClass();
        AnimatorController::RegisterClass();
        AnimatorOverrideController::RegisterClass();
        Animator::RegisterClass();
        // Registers the test components and AnimatorUser, whose init callbacks add the message
        // handlers the tests count on.
        RegisterAnimatorTestTypes();
    }, [] {
        InitializeJobSystem();
        orvane::InitHumanoidBindingNames();
        // The cache has to exist before the next line fetches it with Get() to fill in the builtin
        // bindings.
        GenericAnimationBindingCache::Create();
        RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
    }, [] {
        // Undoes the start in reverse: the cache, then the binding names, and last the job system,
        // which was started first.
        GenericAnimationBindingCache::Destroy();
        orvane::ReleaseHumanoidBindingNames();
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
