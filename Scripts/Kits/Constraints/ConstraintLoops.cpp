/*
 * Supplies the enumerators behind the "UpdateLoop" coroutine: a step applies the constraint once
 * and reports whether to go on. Returning false ends the coroutine, which happens when the
 * constraint is destroyed or, for target constraints, leaves EveryFrame mode.
 */
#include "Scripts/Kits/Constraints/ConstraintLoops.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Constraints/ConstraintBase.h"

namespace Constraints
{
namespace
{
template<class Loop, class Constraint>
Tarnix::IEnumerator* NewLoop(Constraint* constraint)
{
    auto* loop = static_cast<Loop*>(Loop::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&loop->m_Constraint, constraint);
    // The cast does not change the address; the class gets its enumerator role from the Interface
    // registration below.
    return reinterpret_cast<Tarnix::IEnumerator*>(loop);
}
} // namespace

Tarnix::IEnumerator* ConstraintLoop::New(ConstraintBase* constraint)
{
    return NewLoop<ConstraintLoop>(constraint);
}

bool ConstraintLoop::MoveNext()
{
    if (!m_Constraint->IsLive())
        return false;
    m_Constraint->ApplyConstraint();
    // Asked again because ApplyConstraint is overridable and may have destroyed the constraint.
    return m_Constraint->IsLive();
}

Tarnix::IEnumerator* TargetConstraintLoop::New(TargetConstraintBase* constraint)
{
    return NewLoop<TargetConstraintLoop>(constraint);
}

bool TargetConstraintLoop::MoveNext()
{
    if (!m_Constraint->IsLive() || m_Constraint->m_UpdateMode != ConstraintUpdateMode::EveryFrame)
        return false;
    // A false answer skips this frame but does not end the loop, so a target assigned later is
    // picked up. Liveness is tested again because the policy can run an overridden
    // ApplyNoTargetPose, which may destroy the constraint.
    if (m_Constraint->HasTargetOrActOnPolicy() && m_Constraint->IsLive())
        m_Constraint->ApplyConstraint();
    return m_Constraint->IsLive();
}

void RegisterConstraintLoops(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    ClassBuilder<ConstraintLoop>(game, "", "ConstraintLoop", TypeAttributes::NotPublic)
        .Field("constraint", &ConstraintLoop::m_Constraint, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &ConstraintLoop::MoveNext)
        .Method("get_Current", &ConstraintLoop::GetCurrent, RH::kAccessor)
        .Method("Reset", &ConstraintLoop::Reset);
    ClassBuilder<TargetConstraintLoop>(game, "", "TargetConstraintLoop", TypeAttributes::NotPublic)
        .Field("constraint", &TargetConstraintLoop::m_Constraint, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &TargetConstraintLoop::MoveNext)
        .Method("get_Current", &TargetConstraintLoop::GetCurrent, RH::kAccessor)
        .Method("Reset", &TargetConstraintLoop::Reset);
}
} // namespace Constraints
