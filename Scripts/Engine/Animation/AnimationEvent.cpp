/*
 * Creates script animation events with their default values, and describes the event class and the
 * state-machine behaviour class to the script runtime. New allocates an event and runs Ctor on it
 * before returning it, so a caller never gets one without its defaults. The two register functions
 * tie script names to the C++ members. Both depend on order: the event's fields follow the
 * struct's declaration, and the behaviour's handlers follow the engine's table.
 */
#include "Scripts/Engine/Animation/AnimationEvent.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/AnimationTexts.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
AnimationEvent* AnimationEvent::New()
{
    auto* event = static_cast<AnimationEvent*>(StaticClass()->NewObject());
    // An allocation that yields null becomes std::bad_alloc here, so callers of New need no null
    // check.
    if (event == nullptr)
        throw std::bad_alloc();
    event->Ctor();
    return event;
}

// Sets the fields up to the state sender and does not touch the two animator records after it.
void AnimationEvent::Ctor()
{
    m_Time = 0.0f;
    // One string object serves both text fields, so they start out as the same reference.
    Tarnix::String* text = Tarnix::String::New(AnimationTexts::kDefaultEventText);
    // References are stored through the collector, while the plain numbers below are assigned
    // directly. Keep to this for any reference field added later.
    Tarnix::Collector::StoreReference(&m_FunctionName, text);
    Tarnix::Collector::StoreReference(&m_StringParameter, text);
    // The 32 bytes from the object parameter to the state sender.
    Tarnix::Collector::StoreReference(&m_ObjectReferenceParameter, static_cast<Object*>(nullptr));
    m_FloatParameter = 0.0f;
    m_IntParameter = 0;
    m_MessageOptions = 0;
    // Source 0 means none, which agrees with the null state sender stored next.
    m_Source = 0;
    Tarnix::Collector::StoreReference(&m_StateSender, static_cast<AnimationState*>(nullptr));
}

void RegisterAnimationEvent(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint16_t kInternalField = FieldAttributes::Private;
    // The class is registered with sequential layout, and its fields are listed in the order the
    // struct declares them. The engine writes events in this layout, so a field moved or added
    // must change in the struct and here together.
    ClassBuilder<AnimationEvent>(module, "TrelmEngine", "AnimationEvent", TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::SequentialLayout)
        .Field("m_Time", &AnimationEvent::m_Time, kInternalField)
        .Field("m_FunctionName", &AnimationEvent::m_FunctionName, kInternalField)
        .Field("m_StringParameter", &AnimationEvent::m_StringParameter, kInternalField)
        .Field("m_ObjectReferenceParameter", &AnimationEvent::m_ObjectReferenceParameter, kInternalField)
        .Field("m_FloatParameter", &AnimationEvent::m_FloatParameter, kInternalField)
        .Field("m_IntParameter", &AnimationEvent::m_IntParameter, kInternalField)
        .Field("m_MessageOptions", &AnimationEvent::m_MessageOptions, kInternalField)
        .Field("m_Source", &AnimationEvent::m_Source, kInternalField)
        .Field("m_StateSender", &AnimationEvent::m_StateSender, kInternalField)
        .Field("m_AnimatorStateInfo", &AnimationEvent::m_AnimatorStateInfo, kInternalField)
        .Field("m_AnimatorClipInfo", &AnimationEvent::m_AnimatorClipInfo, kInternalField)
        .Constructor<&AnimationEvent::Ctor>();
}

// Registers seven handler names in two forms each, fourteen methods in all. Every handler is
// overloaded, so a bare member address would be ambiguous, and the signature given to Member picks
// the form. State handlers take 3 or 4 parameters; the two machine handlers have no state info and
// take 2 or 3.
void RegisterStateMachineBehaviour(Tarnix::Image* module)
{
    using namespace RegistrationHelpers;
    using B = StateMachineBehaviour;
    using Info = AnimatorStateInfo;
    using Playable = B::ControllerPlayable;
    // In the order of the handler table the engine reads: each name's short form, then its long.
    Tarnix::ClassBuilder<B>(module, "TrelmEngine", "StateMachineBehaviour")
        .Method("OnStateEnter", Member<B, void(Animator*, Info, int32_t)>(&B::OnStateEnter), kOverride)
        .Method("OnStateEnter", Member<B, void(Animator*, Info, int32_t, Playable)>(&B::OnStateEnter), kOverride)
        .Method("OnStateExit", Member<B, void(Animator*, Info, int32_t)>(&B::OnStateExit), kOverride)
        .Method("OnStateExit", Member<B, void(Animator*, Info, int32_t, Playable)>(&B::OnStateExit), kOverride)
        .Method("OnStateUpdate", Member<B, void(Animator*, Info, int32_t)>(&B::OnStateUpdate), kOverride)
        .Method("OnStateUpdate", Member<B, void(Animator*, Info, int32_t, Playable)>(&B::OnStateUpdate), kOverride)
        .Method("OnStateMove", Member<B, void(Animator*, Info, int32_t)>(&B::OnStateMove), kOverride)
        .Method("OnStateMove", Member<B, void(Animator*, Info, int32_t, Playable)>(&B::OnStateMove), kOverride)
        .Method("OnStateIK", Member<B, void(Animator*, Info, int32_t)>(&B::OnStateIK), kOverride)
        .Method("OnStateIK", Member<B, void(Animator*, Info, int32_t, Playable)>(&B::OnStateIK), kOverride)
        .Method("OnStateMachineEnter", Member<B, void(Animator*, int32_t)>(&B::OnStateMachineEnter), kOverride)
        .Method("OnStateMachineEnter", Member<B, void(Animator*, int32_t, Playable)>(&B::OnStateMachineEnter), kOverride)
        .Method("OnStateMachineExit", Member<B, void(Animator*, int32_t)>(&B::OnStateMachineExit), kOverride)
        .Method("OnStateMachineExit", Member<B, void(Animator*, int32_t, Playable)>(&B::OnStateMachineExit), kOverride);
}
} // namespace TrelmEngine
