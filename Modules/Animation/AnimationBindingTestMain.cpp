// The binding and legacy animation tests run inside the object model with the renderers (material
// and sprite properties), the job system (their bounds), the script runtime over the test images
// (script fields bind through their instances), the humanoid names built and the binding cache
// made as the module's start-up makes them.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    DeviceInfoOverride::SetProcessorCount(3);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        AnimationClip::RegisterClass();
        Animation::RegisterClass();
        Avatar::RegisterClass();
        RegisterAnimationBindingTestTypes();
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        InitializeJobSystem();
        MonoTest::StartRuntimeWithMonoTestClasses();
        AnimationBindingTest::RegisterAnimationBindingScriptClasses();
        Tarnix::RequireVerifiedMetadata("the animation binding test images");
        orvane::InitHumanoidBindingNames();
        GenericAnimationBindingCache::Create();
        RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
    }, [] {
        GenericAnimationBindingCache::Destroy();
        orvane::ReleaseHumanoidBindingNames();
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
