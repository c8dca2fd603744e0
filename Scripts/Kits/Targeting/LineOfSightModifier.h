#pragma once
// LineOfSightModifier (component menu "Aimwell/Modifier - Line of Sight"): removes the targets
// hidden behind colliders of chosen layers from the tracker's filtered list (seen from the
// tracker's area) and from the fire controller's pre-fire list (seen from the emitter). One line
// to the target, or six to points around it of which one clear line keeps it. Without a tracker
// on its object it logs one error and disables itself. The listeners stay registered for as
// long as the tracker and fire controller live. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Kits/Targeting/Target.h"

namespace Targeting
{
class FireController;
class TargetTracker;

class LineOfSightModifier : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(LineOfSightModifier, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void FilterTrackerTargets(TargetList* targets);
    void FilterFireControllerTargets(TargetList* targets);
    void FilterByLineOfSight(TargetList* targets, TrelmEngine::LayerMask mask, TrelmEngine::Vector3 origin);

    TrelmEngine::LayerMask m_TargetTrackerLayerMask;
    TrelmEngine::LayerMask m_FireControllerLayerMask;
    int32_t m_TestMode;
    float m_Radius;
    TargetTracker* m_TargetTracker;
    FireController* m_FireController;

private:
    bool IsHidden(TrelmEngine::Vector3 origin, TrelmEngine::Vector3 position, int32_t mask);
};

void DeclareLineOfSightModifier(Tarnix::Image* game);
void RegisterLineOfSightModifierMembers(Tarnix::Image* game);
} // namespace Targeting
