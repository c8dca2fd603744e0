/*
 * Builds clips, a controller and components from data builder definitions, then returns the
 * script-side wrappers of the native components. Both builders make their clips through SlideClip,
 * and every asset's ID goes into the caller's list as soon as the asset exists, so it is there
 * even when a later step fails and null is returned.
 */
#include "Scripts/Kits/Oxbel/tweens/AnimationTestSupport.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimationWriter.h"
#include "Tools/DataBuilder/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/AnimatorWriter.h"

#include <gtest/gtest.h>

namespace OxbelTest
{
namespace
{
AnimationClip* SlideClip(const SlideClipShape& shape, bool legacy, std::vector<int32_t>& assets)
{
    AnimationClipDef def;
    def.name = shape.name;
    def.legacy = legacy;
    def.wrapMode = legacy ? 1 : 0;
    AnimationClipCurveDef curve;
    curve.kind = AnimationClipCurveDef::kPosition;
    AnimationClipKeyDef from, to;
    // The first key stays at time 0 and x 0. Rising to the length over the length is a slope of 1,
    // and giving both keys that slope makes the curve a straight line: 0.25 s into any clip long
    // enough, x is 0.25.
    to.time = shape.length;
    to.value = {shape.length, 0.0f, 0.0f, 0.0f};
    from.outSlope = to.inSlope = {1.0f, 0.0f, 0.0f, 0.0f};
    curve.keys = {from, to};
    def.curves = {curve};
    std::string error;
    AnimationClip* clip = AddAnimationClip(def, &error);
    EXPECT_NE(nullptr, clip) << error;
    if (clip == nullptr)
        return nullptr;
    assets.push_back(clip->GetInstanceID());
    // As loading does for a clip an animator plays.
    if (!legacy)
        clip->EnsureMuscleClip();
    return clip;
}

::GameObject& Native(TrelmEngine::GameObject* object)
{
    return *static_cast<::GameObject*>(object->GetNativePointer());
}
} // namespace

TrelmEngine::Animation* AddLegacyAnimation(TrelmEngine::GameObject* object, const std::vector<SlideClipShape>& clips, std::vector<int32_t>& assets)
{
    AnimationSettings settings;
    // A clip that fails is left out, so the state indices of those after it move down by one.
    for (const SlideClipShape& shape : clips)
        if (AnimationClip* clip = SlideClip(shape, true, assets))
            settings.clips.push_back(clip);
    settings.defaultClip = settings.clips.empty() ? nullptr : settings.clips.front();
    settings.playAutomatically = false;
    ::Animation* animation = AddAnimation(Native(object), settings);
    return animation != nullptr ? static_cast<TrelmEngine::Animation*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(animation))) : nullptr;
}

TrelmEngine::Animator* AddAnimatorOf(TrelmEngine::GameObject* object, const std::vector<SlideClipShape>& states, std::vector<int32_t>& assets)
{
    AnimatorControllerDef def;
    def.name = "Oxbel test controller";
    orvane::ControllerDescription::StateMachine machine;
    machine.name = "Base";
    for (size_t i = 0; i < states.size(); ++i)
    {
        AnimationClip* clip = SlideClip(states[i], false, assets);
        // Gives up instead of skipping, because each leaf refers to its clip by the loop index and
        // a gap in the ID list would shift the later ones.
        if (clip == nullptr)
            return nullptr;
        def.clipInstanceIDs.push_back(clip->GetInstanceID());
        orvane::ControllerDescription::BlendNode leaf;
        leaf.clipIndex = int32_t(i);
        orvane::ControllerDescription::State state;
        state.name = states[i].name;
        // One tree with a single leaf plays the clip unblended, and the 0 below points the only
        // layer at that tree.
        state.blendTrees = {{{leaf}}};
        state.blendTreePerLayer = {0};
        machine.states.push_back(state);
    }
    def.controller.stateMachines = {machine};
    def.controller.layers = {orvane::ControllerDescription::Layer{}};
    std::string error;
    AnimatorController* controller = AddAnimatorController(def, &error);
    EXPECT_NE(nullptr, controller) << error;
    if (controller == nullptr)
        return nullptr;
    assets.push_back(controller->GetInstanceID());
    controller->AwakeFromLoad(0);
    AnimatorSettings settings;
    settings.controller = controller;
    // Bound when its object wakes, as in a loaded scene.
    const bool active = object->GetActiveSelf();
    // Adding the component to an inactive object holds back its waking until the controller is
    // set. The former state is then restored, so an object that was inactive stays so and its
    // animator is not woken here.
    object->SetActive(false);
    ::Animator* animator = AddAnimator(Native(object), settings);
    object->SetActive(active);
    return animator != nullptr ? static_cast<TrelmEngine::Animator*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(animator))) : nullptr;
}

float LocalX(TrelmEngine::GameObject* object)
{
    // Read from the native transform, so the tests see the pose the engine sampled.
    return Native(object).GetTransformPtr()->GetLocalPosition().x;
}
} // namespace OxbelTest
