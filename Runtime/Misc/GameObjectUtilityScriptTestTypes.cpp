/*
 * Defines and registers the managed classes that the script add-rule tests attach: two engine
 * classes go into the core image, then the scripts into the game image, three of them with a
 * RequireComponent attribute built by a lambda. The fourth script gets a constructor that destroys
 * its own native behaviour.
 */
#include "Runtime/Misc/GameObjectUtilityScriptTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "TestSupport/Scripting/ManagedAttributeTestTypes.h"

namespace ScriptAddTest
{
// Runs on the managed side, so it first maps the wrapper back to its native object; the wrapper
// must therefore be linked to that object before its constructor runs.
void DestroysItsBehaviour::Ctor()
{
    GameObjectUtility::DestroyObjectFully(Scripting::GetNativePtrFromScriptWrapper(this));
}

void RegisterScriptAddTestClasses()
{
    using namespace Tarnix;
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<EngineTransform>(core, "TrelmEngine", "Transform");
    ClassBuilder<EngineBehaviour>(core, "TrelmEngine", "Behaviour");
    Image* game = Image::Find(Tarnix::kGameImageFileName);
    ClassBuilder<NeedsTransform>(game, "Game", "NeedsTransform").ClassAttribute([] { return AttributeTest::RequireComponent::New(EngineTransform::StaticClass()); });
    ClassBuilder<NeedsBehaviour>(game, "Game", "NeedsBehaviour").ClassAttribute([] { return AttributeTest::RequireComponent::New(EngineBehaviour::StaticClass()); });
    ClassBuilder<NeedsLifeCycle>(game, "Game", "NeedsLifeCycle").ClassAttribute([] {
        return AttributeTest::RequireComponent::New(BehaviourScriptTest::LifeCycle::StaticClass());
    });
    ClassBuilder<DestroysItsBehaviour>(game, "Game", "DestroysItsBehaviour").Constructor<&DestroysItsBehaviour::Ctor>();
}
} // namespace ScriptAddTest
