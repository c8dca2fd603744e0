/*
 * Filters target lists in place by casting lines against a layer mask. Awake finds the tracker and
 * the fire controller on the same object and hooks one listener to each; after that, control comes
 * in from their callbacks. Each listener picks its own mask and origin and hands them to
 * FilterByLineOfSight, which asks IsHidden about the live targets and removes the hidden ones. The
 * listeners are looked up by name, so the members must be registered before Awake runs.
 */
#include "Scripts/Kits/Targeting/LineOfSightModifier.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/FireController.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace LineOfSightDetail
{
// The name and the single parameter must match a method registered in
// RegisterLineOfSightModifierMembers, because the lookup goes through the runtime class and the
// compiler can't check the string.
template<class Handler>
Handler* ListenerOf(LineOfSightModifier* modifier, const char* method)
{
    return static_cast<Handler*>(
        Tarnix::Delegate::Create(Handler::StaticClass(), modifier, LineOfSightModifier::StaticClass()->FindOwnMethod(method, 1)));
}
} // namespace LineOfSightDetail

void LineOfSightModifier::Ctor()
{
    m_Radius = 1.0f;
}

void LineOfSightModifier::Awake()
{
    Collector::StoreReference(&m_TargetTracker, GetComponent<TargetTracker>());
    Collector::StoreReference(&m_FireController, GetComponent<FireController>());
    // The return below also skips the fire controller, so without a tracker neither filter is
    // installed, even when a live fire controller was found.
    if (!IsLive(m_TargetTracker))
    {
        TE::Debug::LogError(Text(kMissingTrackerError + NameOf(GetGameObject())));
        SetEnabled(false);
        return;
    }
    m_TargetTracker->AddTargetsFilter(LineOfSightDetail::ListenerOf<TargetListFilter>(this, "FilterTrackerTargets"));
    if (IsLive(m_FireController))
        m_FireController->AddOnPreFire(LineOfSightDetail::ListenerOf<TargetListFilter>(this, "FilterFireControllerTargets"));
}

void LineOfSightModifier::FilterTrackerTargets(TargetList* targets)
{
    // An empty mask turns this filter off and leaves the list as it came; the other filter has its
    // own mask and is unaffected.
    if (m_TargetTrackerLayerMask.m_Mask == 0 || !IsLive(m_TargetTracker))
        return;
    // Sight starts at the area's position while the area lives and falls back to the tracker's
    // own.
    TE::Transform* origin = IsLive(m_TargetTracker->m_Area) ? m_TargetTracker->m_Area->GetTransform() : m_TargetTracker->GetTransform();
    FilterByLineOfSight(targets, m_TargetTrackerLayerMask, origin->GetPosition());
}

void LineOfSightModifier::FilterFireControllerTargets(TargetList* targets)
{
    if (m_FireControllerLayerMask.m_Mask == 0 || !IsLive(m_FireController))
        return;
    TE::Transform* origin = IsLive(m_FireController->m_Emitter) ? m_FireController->m_Emitter : m_FireController->GetTransform();
    FilterByLineOfSight(targets, m_FireControllerLayerMask, origin->GetPosition());
}

void LineOfSightModifier::FilterByLineOfSight(TargetList* targets, TE::LayerMask mask, TE::Vector3 origin)
{
    // The loop walks a copy because Remove shifts the entries behind it: with A, B, C in the list,
    // removing A at index 0 moves B there, and index 1 would then skip to C.
    TargetList* walked = TargetList::New(targets->Count());
    for (int32_t i = 0; i < targets->Count(); ++i)
        walked->Add((*targets)[i]);
    for (int32_t i = 0; i < walked->Count(); ++i)
    {
        const Target& record = (*walked)[i];
        // A record without a live targetable has no position to look at: it stays.
        if (!IsLive(record.targetable) || !IsLive(record.targetable->GetTransform()))
            continue;
        const TE::Vector3 position = record.targetable->GetTransform()->GetPosition();
        if (IsHidden(origin, position, mask.m_Mask))
            targets->Remove(record);
    }
}

// True when the target counts as hidden. Any test mode but 1 casts a single line to the position
// itself.
bool LineOfSightModifier::IsHidden(TE::Vector3 origin, TE::Vector3 p, int32_t mask)
{
    if (m_TestMode != 1)
        return Physics::Linecast(origin, p, mask);
    // With p = (0, 0, 10) and r = 1 the points are (1, 0, 10), (0, 1, 10), (0, 0, 11), (-1, 0,
    // 10), (0, -1, 10) and (0, 0, 9).
    const float r = m_Radius;
    const TE::Vector3 points[] = {
        {p.x + r, p.y, p.z}, {p.x, p.y + r, p.z}, {p.x, p.y, p.z + r}, {p.x - r, p.y, p.z}, {p.x, p.y - r, p.z}, {p.x, p.y, p.z - r},
    };
    // The first unblocked line settles it, so the full six casts are spent only when the first
    // five are blocked.
    for (const TE::Vector3& point : points)
        if (!Physics::Linecast(origin, point, mask))
            return false;
    return true;
}

void DeclareLineOfSightModifier(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<LineOfSightModifier>(game, "", "LineOfSightModifier");
}

void RegisterLineOfSightModifierMembers(Tarnix::Image*)
{
    using namespace Tarnix;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Extends the class that DeclareLineOfSightModifier created, so that call has to come first.
    ClassBuilder<LineOfSightModifier>::Extend(LineOfSightModifier::StaticClass())
        .Field("targetTrackerLayerMask", &LineOfSightModifier::m_TargetTrackerLayerMask)
        .Field("fireControllerLayerMask", &LineOfSightModifier::m_FireControllerLayerMask)
        .Field("testMode", &LineOfSightModifier::m_TestMode)
        .Field("radius", &LineOfSightModifier::m_Radius)
        .Field("targetTracker", &LineOfSightModifier::m_TargetTracker, kState)
        .Field("fireController", &LineOfSightModifier::m_FireController, kState)
        .Constructor<&LineOfSightModifier::Ctor>()
        .Method("Awake", &LineOfSightModifier::Awake, MethodAttributes::Private)
        .Method("FilterTrackerTargets", &LineOfSightModifier::FilterTrackerTargets)
        .Method("FilterFireControllerTargets", &LineOfSightModifier::FilterFireControllerTargets)
        .Method("FilterByLineOfSight", &LineOfSightModifier::FilterByLineOfSight);
}
} // namespace Targeting
