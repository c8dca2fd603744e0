#include "Scripts/Engine/Networking/TestSupport/EngineAnimator/EngineAnimatorTestSupport.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <vector>

namespace NetworkingTest
{
struct EngineAnimators::Made
{
    AnimatorController* controller = nullptr;
    std::vector<::Object*> objects;
};

EngineAnimators::EngineAnimators() : m_Made(std::make_unique<Made>())
{
    using namespace orvane;
    GenericAnimationBindingCache::Create();
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    m_Made->objects.push_back(clip);
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
    clip->AddPositionCurve(curve, "");
    clip->EnsureMuscleClip();
    ControllerDescription d;
    d.parameters = {{"Speed", kFloatType, 0.5f}, {"Lives", kIntType, 0, 3}, {"Grounded", kBoolType}};
    ControllerDescription::State idle;
    idle.name = "Idle";
    ControllerDescription::BlendNode leaf;
    leaf.clipIndex = 0;
    idle.blendTrees = {{{leaf}}};
    idle.blendTreePerLayer = {0};
    ControllerDescription::State run = idle;
    run.name = "Run";
    ControllerDescription::StateMachine machine;
    machine.name = "Base";
    machine.states = {idle, run};
    d.stateMachines = {machine};
    d.layers = {ControllerDescription::Layer{}};
    m_Made->controller = CreateObjectFromCode<AnimatorController>();
    m_Made->objects.push_back(m_Made->controller);
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    clips.emplace_back(clip);
    m_Made->controller->SetAnimationClips(clips);
    dynamic_array<AnimatorControllerName> names(kMemTempAlloc);
    for (const char* text : {"Speed", "Lives", "Grounded", "Idle", "Run"})
    {
        AnimatorControllerName& name = names.emplace_back();
        name.m_ID = ControllerConstantBuilder::NameHash(text);
        name.m_Text = text;
    }
    m_Made->controller->SetNames(names);
    m_Made->controller->SetControllerConstant(ControllerConstantBuilder::Build(d, m_Made->controller->GetRuntimeAllocator()), 4096);
    m_Made->controller->AwakeFromLoad(0);
}

EngineAnimators::~EngineAnimators()
{
    for (::Object* made : m_Made->objects)
        ::Object::DestroyObject(made);
    GenericAnimationBindingCache::Destroy();
}

TrelmEngine::Animator* EngineAnimators::AddTo(TrelmEngine::GameObject* object)
{
    TrelmEngine::Animator* animator = object->AddComponent<TrelmEngine::Animator>();
    auto* native = static_cast<::Animator*>(animator->GetNativePointer());
    native->SetController(m_Made->controller);
    native->AwakeFromLoad(0);
    return animator;
}
} // namespace NetworkingTest
