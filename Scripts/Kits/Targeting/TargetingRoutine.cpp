/*
 * Gives the kit's coroutines their three kinds of wait and registers their shared base class. A
 * wait stores what GetCurrent will answer and returns true, so a routine's MoveNext can finish a
 * step by returning the wait's result.
 */
#include "Scripts/Kits/Targeting/TargetingRoutine.h"

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Coroutines.h"

namespace Targeting
{
bool TargetingRoutine::WaitForFixedStep()
{
    Tarnix::Collector::StoreReference(&m_Current, static_cast<Tarnix::Object*>(TrelmEngine::WaitForFixedUpdate::New()));
    return true;
}

bool TargetingRoutine::WaitSeconds(float seconds)
{
    Tarnix::Collector::StoreReference(&m_Current, static_cast<Tarnix::Object*>(TrelmEngine::WaitForSeconds::New(seconds)));
    return true;
}

bool TargetingRoutine::WaitFrame()
{
    // Clears the object left by an earlier wait, which GetCurrent would otherwise answer again.
    Tarnix::Collector::StoreReference(&m_Current, static_cast<Tarnix::Object*>(nullptr));
    return true;
}

void RegisterTargetingRoutine(Tarnix::Image* game)
{
    using namespace Tarnix;
    // MoveNext is left out here; RegisterRoutine adds it for each concrete routine.
    ClassBuilder<TargetingRoutine>(game, "", "TargetingRoutine", TypeAttributes::NotPublic | TypeAttributes::Abstract)
        .Field("current", &TargetingRoutine::m_Current, FieldAttributes::Private)
        .Field("state", &TargetingRoutine::m_State, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("get_Current", &TargetingRoutine::GetCurrent, TrelmEngine::RegistrationHelpers::kAccessor)
        .Method("Reset", &TargetingRoutine::Reset);
}
} // namespace Targeting
