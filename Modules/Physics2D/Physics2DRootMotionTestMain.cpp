// The root-motion tests run the 2-D physics module beside the animation classes, the director
// and job system the animators run on, the renderers an animator's culling watches and the
// animation module's binding cache.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

// The first callback registers the types and the module, the second starts what the tests run on,
// the third takes everything down.
int main(int argc, char** argv)
{
    return RunTestsInObjectModel(
        argc, argv,
        [] {
            RegisterMiscTypes();
            RegisterShaderTypes();
            Mesh::RegisterClass();
            MeshFilter::RegisterClass();
            Texture2D::RegisterClass();
            Sprite::RegisterClass();
            RegisterRendererTypes();
            RegisterGameCodeTypes();
            RegisterInputTypes();
            RegisterPhysics2DTypes();
            AnimationClip::RegisterClass();
            Avatar::RegisterClass();
            RuntimeAnimatorController::RegisterClass();
            AnimatorController::RegisterClass();
            Animator::RegisterClass();
            // Runs while types are still being registered, so the world manager exists before the
            // class callbacks that hook up its player-loop functions and default scene.
            InitializePhysics2DModule();
        },
        [] {
            // The job system comes first here because the animators run on it.
            InitializeJobSystem();
            orvane::InitHumanoidBindingNames();
            // The cache has to exist before the next line passes it to the registration of the
            // built-in bindings.
            GenericAnimationBindingCache::Create();
            RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
        },
        [] {
            // The cache goes before the binding names, the reverse of their creation.
            GenericAnimationBindingCache::Destroy();
            orvane::ReleaseHumanoidBindingNames();
            // In this program the worlds are destroyed while the job system still runs; only then
            // do the job system's own two steps follow, shutdown before clean-up.
            CleanupPhysics2DModule();
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
