/*
 * Runs a constraint from enabling to teardown. Enabling calls the virtual StartUpdating, which
 * starts a coroutine by name; that coroutine is an enumerator made by UpdateLoop, and its steps
 * call back into ApplyConstraint until the behaviour is disabled or destroyed. The target-driven
 * variant replaces both hooks: its update mode decides between one immediate application and a
 * loop, and its no-target policy decides what a step does when nothing live is there to follow.
 * The policy also selects between the assigned target and an internal one, which is made lazily
 * and destroyed with the constraint.
 */
#include "Scripts/Kits/Constraints/ConstraintBase.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Constraints/ConstraintLoops.h"

#include <string>

namespace Constraints
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
Tarnix::String* Text(const std::string& utf8)
{
    return Tarnix::String::NewWithLength(utf8.data(), utf8.size());
}

std::string Utf8(Tarnix::String* text)
{
    return Tarnix::Utf8Of(text);
}

// An engine object can be destroyed while a pointer to it is still non-null, so the checks here go
// through the engine's conversion instead of comparing with nullptr.
bool IsLiveObject(TE::Object* object)
{
    return TE::Object::op_Implicit(object);
}
} // namespace

// --- ConstraintBase ----------------------------------------------------------------------------

void ConstraintBase::Awake()
{
    Collector::StoreReference(&m_OwnTransform, GetTransform());
}

void ConstraintBase::OnEnable()
{
    StartUpdating();
}

void ConstraintBase::OnDisable()
{
    // Must be the same name StartUpdating used, or the loop would go on running on a disabled
    // constraint.
    StopCoroutine(Text(kUpdateLoop));
}

void ConstraintBase::StartUpdating()
{
    StartCoroutine(Text(kUpdateLoop));
}

Tarnix::IEnumerator* ConstraintBase::UpdateLoop()
{
    return ConstraintLoop::New(this);
}

void ConstraintBase::ApplyConstraint()
{
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), "");
}

// Looks the transform up again when the cached one is null or destroyed, and caches the result.
// Code here goes through this method instead of reading m_OwnTransform, so it does not depend on
// Awake having run.
TE::Transform* ConstraintBase::OwnTransform()
{
    if (!IsLiveObject(m_OwnTransform))
        Collector::StoreReference(&m_OwnTransform, GetTransform());
    return m_OwnTransform;
}

// --- TargetConstraintBase ----------------------------------------------------------------------

void TargetConstraintBase::Ctor()
{
    // Both defaults differ from the zero values of their enums: a field left at 0 would mean
    // ErrorEachFrame and Once.
    m_WhenNoTarget = NoTargetBehaviour::Idle;
    m_UpdateMode = ConstraintUpdateMode::EveryFrame;
}

void TargetConstraintBase::StartUpdating()
{
    switch (m_UpdateMode)
    {
    // Applies inside this call, without a coroutine and without asking whether the constraint is
    // active. A loop still running from EveryFrame is not stopped here; it ends itself at its next
    // step, when it sees the changed mode.
    case ConstraintUpdateMode::Once:
        if (HasTargetOrActOnPolicy())
            ApplyConstraint();
        break;
    case ConstraintUpdateMode::EveryFrame:
        // One loop at a time: a second next to a running one would apply twice a frame. A
        // disabled or inactive constraint starts none; its OnEnable will.
        StopCoroutine(Text(kUpdateLoop));
        if (GetIsActiveAndEnabled())
            StartCoroutine(Text(kUpdateLoop));
        break;
    default:
        break;
    }
}

Tarnix::IEnumerator* TargetConstraintBase::UpdateLoop()
{
    return TargetConstraintLoop::New(this);
}

// Under ScriptTarget, GetTarget creates the internal target when there is none, so asking is
// enough to get true. The policies in the switch therefore concern an assigned target that is null
// or destroyed. They return false even after acting, which keeps the caller from running
// ApplyConstraint on top of the rest pose.
bool TargetConstraintBase::HasTargetOrActOnPolicy()
{
    if (IsLiveObject(GetTarget()))
        return true;
    switch (m_WhenNoTarget)
    {
    case NoTargetBehaviour::ErrorEachFrame:
        // Names the concrete class and the object, for example "ConstraintLookAt on 'Lamp' has no
        // target". The loop asks at every step, so under EveryFrame the message repeats until a
        // target is assigned or the policy changes.
        TE::Debug::LogError(Text(std::string(GetClass()->GetName()) + " on '" + Utf8(OwnTransform()->GetName()) + "' has no target"));
        break;
    case NoTargetBehaviour::ReturnHome:
        ApplyNoTargetPose();
        break;
    default:
        // Idle, and values no policy has: nothing this frame.
        break;
    }
    return false;
}

void TargetConstraintBase::OnDestroy()
{
    // Reads the field and not GetScriptTarget(), which would create an internal target just to
    // destroy it.
    if (!IsLiveObject(m_ScriptTarget))
        return;
    // The game object is what gets destroyed, since GetScriptTarget made a whole object and not
    // just a transform.
    TE::GameObject* internalTarget = m_ScriptTarget->GetGameObject();
    if (TE::Application::GetIsPlaying())
        TE::Object::Destroy(internalTarget);
    else
        TE::Object::DestroyImmediate(internalTarget);
}

TE::Transform* TargetConstraintBase::GetTarget()
{
    // The assigned target stays stored while ScriptTarget is in force. Setting a target then has
    // no effect on the constraint until whenNoTarget changes to another policy, at which point the
    // stored one is used again.
    return m_WhenNoTarget == NoTargetBehaviour::ScriptTarget ? GetScriptTarget() : m_AssignedTarget;
}

void TargetConstraintBase::SetAssignedTarget(TE::Transform* target)
{
    Collector::StoreReference(&m_AssignedTarget, target);
}

// Returns the existing internal target without touching its pose, so positions set by scripts
// survive later calls. If something has destroyed it, a new one is made at the constraint's
// current pose.
TE::Transform* TargetConstraintBase::GetScriptTarget()
{
    if (IsLiveObject(m_ScriptTarget))
        return m_ScriptTarget;
    TE::Transform* own = OwnTransform();
    // An object named "Lamp" gets an internal target named "Lamp-ConstraintTarget".
    TE::GameObject* internalTarget = TE::GameObject::New(Text(Utf8(GetGameObject()->GetName()) + kScriptTargetSuffix));
    internalTarget->SetHideFlags(TE::HideFlags::HideInHierarchy);
    TE::Transform* transform = internalTarget->GetTransform();
    Collector::StoreReference(&m_ScriptTarget, transform);
    transform->SetPosition(own->GetPosition());
    transform->SetRotation(own->GetRotation());
    // This is the local scale, so a parent's scale is left out: a constraint with local scale 1
    // under a parent scaled by 2 gives its target 1.
    transform->SetLocalScale(own->GetLocalScale());
    return transform;
}

// This and the five accessors below work on the internal target under every policy, not on the
// assigned one. Even a read creates it when it does not exist yet, and what is written steers the
// constraint only while whenNoTarget is ScriptTarget.
TE::Vector3 TargetConstraintBase::GetTargetPosition()
{
    return GetScriptTarget()->GetPosition();
}

void TargetConstraintBase::SetTargetPosition(TE::Vector3 position)
{
    GetScriptTarget()->SetPosition(position);
}

TE::Quaternion TargetConstraintBase::GetTargetRotation()
{
    return GetScriptTarget()->GetRotation();
}

void TargetConstraintBase::SetTargetRotation(TE::Quaternion rotation)
{
    GetScriptTarget()->SetRotation(rotation);
}

TE::Vector3 TargetConstraintBase::GetTargetScale()
{
    return GetScriptTarget()->GetLocalScale();
}

void TargetConstraintBase::SetTargetScale(TE::Vector3 scale)
{
    GetScriptTarget()->SetLocalScale(scale);
}

void TargetConstraintBase::SetUpdateMode(ConstraintUpdateMode mode)
{
    // Has to be stored first, because StartUpdating branches on it. Setting the same mode again is
    // not a no-op: Once applies again, and EveryFrame replaces the running loop.
    m_UpdateMode = mode;
    StartUpdating();
}

void RegisterConstraintBase(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<ConstraintUpdateMode>(game, "", "ConstraintUpdateMode");
    ClassBuilder<NoTargetBehaviour>(game, "", "NoTargetBehaviour");
    // The name "UpdateLoop" registered here has to match kUpdateLoop, as the coroutine is started
    // and stopped by that string. ownTransform is left out of serialization because it can be
    // looked up again at any time.
    ClassBuilder<ConstraintBase>(game, "", "ConstraintBase", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("ownTransform", &ConstraintBase::m_OwnTransform, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Method("Awake", &ConstraintBase::Awake, kMessage)
        .Method("OnEnable", &ConstraintBase::OnEnable, kMessage)
        .Method("OnDisable", &ConstraintBase::OnDisable, kMessage)
        .Method("StartUpdating", &ConstraintBase::StartUpdating, kMessage)
        .Method("UpdateLoop", &ConstraintBase::UpdateLoop, kMessage)
        .Method("ApplyConstraint", &ConstraintBase::ApplyConstraint, kMessage);
    // OnDestroy is private and not virtual, unlike the other messages, so a derived class that
    // declares its own has to see to the internal target's cleanup itself.
    ClassBuilder<TargetConstraintBase>(game, "", "TargetConstraintBase", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("assignedTarget", &TargetConstraintBase::m_AssignedTarget, FieldAttributes::Family)
        .Field("scriptTarget", &TargetConstraintBase::m_ScriptTarget, FieldAttributes::Family)
        .Field("whenNoTarget", &TargetConstraintBase::m_WhenNoTarget, FieldAttributes::Family)
        .Field("updateMode", &TargetConstraintBase::m_UpdateMode, FieldAttributes::Family)
        .Constructor<&TargetConstraintBase::Ctor>()
        .Method("get_scriptTarget", &TargetConstraintBase::GetScriptTarget, static_cast<uint16_t>(RH::kAccessor | MethodAttributes::Virtual))
        .Method("ApplyNoTargetPose", &TargetConstraintBase::ApplyNoTargetPose, kMessage)
        .Method("StartUpdating", &TargetConstraintBase::StartUpdating, kMessage)
        .Method("UpdateLoop", &TargetConstraintBase::UpdateLoop, kMessage)
        .Method("OnDestroy", &TargetConstraintBase::OnDestroy, MethodAttributes::Private)
        .Method("get_target", &TargetConstraintBase::GetTarget, RH::kAccessor)
        .Method("set_target", &TargetConstraintBase::SetTarget, RH::kAccessor)
        .Method("get_targetPosition", &TargetConstraintBase::GetTargetPosition, RH::kAccessor)
        .Method("set_targetPosition", &TargetConstraintBase::SetTargetPosition, RH::kAccessor)
        .Method("get_targetRotation", &TargetConstraintBase::GetTargetRotation, RH::kAccessor)
        .Method("set_targetRotation", &TargetConstraintBase::SetTargetRotation, RH::kAccessor)
        .Method("get_targetScale", &TargetConstraintBase::GetTargetScale, RH::kAccessor)
        .Method("set_targetScale", &TargetConstraintBase::SetTargetScale, RH::kAccessor)
        .Method("get_whenNoTarget", &TargetConstraintBase::GetWhenNoTarget, RH::kAccessor)
        .Method("set_whenNoTarget", &TargetConstraintBase::SetWhenNoTarget, RH::kAccessor)
        .Method("get_updateMode", &TargetConstraintBase::GetUpdateMode, RH::kAccessor)
        .Method("set_updateMode", &TargetConstraintBase::SetUpdateMode, RH::kAccessor)
        .Method("ApplyNow", &TargetConstraintBase::ApplyNow, MethodAttributes::Public);
}
} // namespace Constraints
