#pragma once
// Messenger (component menu "Aimwell/Messenger"): turns the events of the fire controller, the
// projectile and the targetable on its object into by-name messages, each switched by its own
// flag (all off by default), sent to otherTarget (the own object when it is gone) or broadcast
// to it and its children. Listeners are added once on wake. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/Target.h"

namespace Targeting
{
// One hit as one message argument: the stamped effects and the record.
struct MessageData_TargetableOnHit
{
    TARNIX_VALUE_TYPE(MessageData_TargetableOnHit)
    HitEffectList* effects;
    Target target;
};

class Messenger : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Messenger, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    // The receiver is otherTarget while it lives, else the own object; no receiver is needed.
    void Send(Tarnix::String* message) { Send(message, nullptr); }
    void Send(Tarnix::String* message, Tarnix::Object* argument);

    // The listeners; each sends its message when its flag is on.
    void ForwardFireControllerStart();
    void ForwardFireControllerUpdate();
    void ForwardFireControllerTargetUpdate(TargetList* targets);
    void ForwardFireControllerIdleUpdate();
    void ForwardFireControllerFire(TargetList* targets);
    void ForwardFireControllerStop();
    void ForwardProjectileLaunched();
    void ForwardProjectileLaunchedUpdate();
    void ForwardProjectileDetonation(TargetList* targets);
    void ForwardTargetableHit(HitEffectList* effects, Target target);
    void ForwardTargetableDetected(TrelmEngine::MonoBehaviour* source);
    void ForwardTargetableNotDetected(TrelmEngine::MonoBehaviour* source);

    int32_t m_MessageMode;
    TrelmEngine::GameObject* m_OtherTarget;
    int32_t m_DebugLevel;
    bool m_SendFireControllerStart;
    bool m_SendFireControllerUpdate;
    bool m_SendFireControllerTargetUpdate;
    bool m_SendFireControllerIdleUpdate;
    bool m_SendFireControllerFire;
    bool m_SendFireControllerStop;
    bool m_SendProjectileLaunched;
    bool m_SendProjectileLaunchedUpdate;
    bool m_SendProjectileDetonation;
    bool m_SendTargetableHit;
    bool m_SendTargetableDetected;
    bool m_SendTargetableNotDetected;
};

void DeclareMessenger(Tarnix::Image* game);
void RegisterMessengerMembers(Tarnix::Image* game);
} // namespace Targeting
