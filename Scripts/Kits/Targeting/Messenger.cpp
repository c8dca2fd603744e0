/*
 * Relays component events as messages looked up by method name. Awake looks for a fire controller,
 * a projectile and a targetable on the same object and adds a listener for each of their events
 * that it forwards. When a source raises an event, the matching Forward method checks its flag and
 * calls Send, which picks the receiver, logs if asked and delivers the message. Delegates are
 * bound by method name and parameter count, so registration and the strings in Awake have to
 * agree.
 */
#include "Scripts/Kits/Targeting/Messenger.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Targeting/FireController.h"
#include "Scripts/Kits/Targeting/Projectile.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;

namespace MessengerDetail
{
// Finds the method on the runtime class by name and parameter count, then binds it to this
// messenger. The Handler type has to fit the method's signature, since the cast doesn't check it.
template<class Handler>
Handler* ListenerOf(Messenger* messenger, const char* method, int parameters)
{
    return static_cast<Handler*>(
        Tarnix::Delegate::Create(Handler::StaticClass(), messenger, Messenger::StaticClass()->FindOwnMethod(method, parameters)));
}

// Formats through the invariant text helper, so numbers in the log don't depend on the machine's
// language settings.
std::string TextOf(Tarnix::Object* value)
{
    return Utf8(TE::InvariantText::Format("{0}", {value}));
}
} // namespace MessengerDetail

void Messenger::Awake()
{
    using MessengerDetail::ListenerOf;
    // The three lookups are independent: an object with just a targetable gets the last three
    // listeners and skips the rest without an error.
    if (auto* controller = GetComponent<FireController>(); IsLive(controller))
    {
        controller->AddOnStart(ListenerOf<NotifyHandler>(this, "ForwardFireControllerStart", 0));
        controller->AddOnUpdate(ListenerOf<NotifyHandler>(this, "ForwardFireControllerUpdate", 0));
        controller->AddOnTargetUpdate(ListenerOf<TargetListHandler>(this, "ForwardFireControllerTargetUpdate", 1));
        controller->AddOnIdleUpdate(ListenerOf<NotifyHandler>(this, "ForwardFireControllerIdleUpdate", 0));
        controller->AddOnFire(ListenerOf<TargetListHandler>(this, "ForwardFireControllerFire", 1));
        controller->AddOnStop(ListenerOf<NotifyHandler>(this, "ForwardFireControllerStop", 0));
    }
    if (auto* projectile = GetComponent<Projectile>(); IsLive(projectile))
    {
        projectile->AddOnLaunched(ListenerOf<NotifyHandler>(this, "ForwardProjectileLaunched", 0));
        projectile->AddOnLaunchedUpdate(ListenerOf<NotifyHandler>(this, "ForwardProjectileLaunchedUpdate", 0));
        projectile->AddOnDetonation(ListenerOf<TargetListHandler>(this, "ForwardProjectileDetonation", 1));
    }
    if (auto* targetable = GetComponent<Targetable>(); IsLive(targetable))
    {
        // A hit carries the effects and the target record, hence two parameters here, while the
        // detection events carry one.
        targetable->AddOnHit(ListenerOf<HitHandler>(this, "ForwardTargetableHit", 2));
        targetable->AddOnDetected(ListenerOf<DetectedHandler>(this, "ForwardTargetableDetected", 1));
        targetable->AddOnNotDetected(ListenerOf<DetectedHandler>(this, "ForwardTargetableNotDetected", 1));
    }
}

void Messenger::Send(Tarnix::String* message, Tarnix::Object* argument)
{
    // Listeners outlive a destroyed messenger in the sources' lists: it sends nothing then.
    if (!IsLive(this))
        return;
    // Chosen anew for every message, so changing m_OtherTarget at run time, or its destruction,
    // takes effect with the next one.
    TE::GameObject* receiver = IsLive(m_OtherTarget) ? m_OtherTarget : GetGameObject();
    if (m_DebugLevel > 0)
    {
        // A null argument selects the shorter format, which has no place for an argument. The line
        // is built only when debugging is on, which spares the formatting for events raised every
        // step.
        const std::string line = argument == nullptr
                                     ? Fill(kMessengerFormat, {Utf8(message), NameOf(receiver)})
                                     : Fill(kMessengerArgumentFormat, {Utf8(message), NameOf(receiver), MessengerDetail::TextOf(argument)});
        TE::Debug::Log(Text(line));
    }
    // Mode 0 reaches the receiver alone; any other value broadcasts to its children as well.
    // DontRequireReceiver keeps an object that has no method of that name from being reported as
    // an error.
    if (m_MessageMode == 0)
        receiver->SendMessage(message, argument, TE::SendMessageOptions::DontRequireReceiver);
    else
        receiver->BroadcastMessage(message, argument, TE::SendMessageOptions::DontRequireReceiver);
}

void Messenger::ForwardFireControllerStart()
{
    // The flag is read when the event arrives, not when the listener is added, so it can be
    // switched at run time. The other Forward methods work the same way.
    if (m_SendFireControllerStart)
        Send(Text("OnFireControllerStart"));
}

void Messenger::ForwardFireControllerUpdate()
{
    if (m_SendFireControllerUpdate)
        Send(Text("OnFireControllerUpdate"));
}

// The list goes on as the same object, not a copy, so a receiver that edits it edits the list the
// fire controller passed in.
void Messenger::ForwardFireControllerTargetUpdate(TargetList* targets)
{
    if (m_SendFireControllerTargetUpdate)
        Send(Text("OnFireControllerTargetUpdate"), targets);
}

void Messenger::ForwardFireControllerIdleUpdate()
{
    if (m_SendFireControllerIdleUpdate)
        Send(Text("OnFireControllerIdleUpdate"));
}

void Messenger::ForwardFireControllerFire(TargetList* targets)
{
    if (m_SendFireControllerFire)
        Send(Text("OnFireControllerFire"), targets);
}

void Messenger::ForwardFireControllerStop()
{
    if (m_SendFireControllerStop)
        Send(Text("OnFireControllerStop"));
}

// Raised once per flight, on the first step after the launch wait; the launched update follows in
// that same step.
void Messenger::ForwardProjectileLaunched()
{
    if (m_SendProjectileLaunched)
        Send(Text("OnProjectileLaunched"));
}

void Messenger::ForwardProjectileLaunchedUpdate()
{
    if (m_SendProjectileLaunchedUpdate)
        Send(Text("OnProjectileLaunchedUpdate"));
}

// The list holds the records Projectile::Detonate gathered and may be empty. The projectile still
// exists here, since it raises this event before it despawns itself.
void Messenger::ForwardProjectileDetonation(TargetList* targets)
{
    if (m_SendProjectileDetonation)
        Send(Text("OnProjectileDetonation"), targets);
}

void Messenger::ForwardTargetableHit(HitEffectList* effects, Target target)
{
    // A message takes a single object, so the effects and the target are packed into one boxed
    // struct. The box copies the target record but only points at the effects list, which stays
    // shared with the other listeners of the hit.
    if (m_SendTargetableHit)
        Send(Text("OnTargetableHit"), Tarnix::Box(MessageData_TargetableOnHit{effects, target}));
}

void Messenger::ForwardTargetableDetected(TE::MonoBehaviour* source)
{
    // The source component itself is the argument; if it is null, Send logs the form without an
    // argument.
    if (m_SendTargetableDetected)
        Send(Text("OnTargetableDetected"), source);
}

void Messenger::ForwardTargetableNotDetected(TE::MonoBehaviour* source)
{
    if (m_SendTargetableNotDetected)
        Send(Text("OnTargetableNotDetected"), source);
}

void DeclareMessenger(Tarnix::Image* game)
{
    using namespace Tarnix;
    // The struct gets its fields right away, while Messenger is only declared here and is filled
    // in by RegisterMessengerMembers.
    ClassBuilder<MessageData_TargetableOnHit>(game, "", "MessageData_TargetableOnHit", TE::RegistrationHelpers::kValueType)
        .Field("effects", &MessageData_TargetableOnHit::effects)
        .Field("target", &MessageData_TargetableOnHit::target);
    ClassBuilder<Messenger>(game, "", "Messenger");
}

void RegisterMessengerMembers(Tarnix::Image*)
{
    using namespace Tarnix;
    // Send is registered twice, and the Member helper picks the overload by signature. The Forward
    // methods have to be listed although they are private, because ListenerOf finds them by these
    // names; renaming one means changing the string in Awake too.
    ClassBuilder<Messenger>::Extend(Messenger::StaticClass())
        .Field("messageMode", &Messenger::m_MessageMode)
        .Field("otherTarget", &Messenger::m_OtherTarget)
        .Field("debugLevel", &Messenger::m_DebugLevel)
        .Field("sendFireControllerStart", &Messenger::m_SendFireControllerStart)
        .Field("sendFireControllerUpdate", &Messenger::m_SendFireControllerUpdate)
        .Field("sendFireControllerTargetUpdate", &Messenger::m_SendFireControllerTargetUpdate)
        .Field("sendFireControllerIdleUpdate", &Messenger::m_SendFireControllerIdleUpdate)
        .Field("sendFireControllerFire", &Messenger::m_SendFireControllerFire)
        .Field("sendFireControllerStop", &Messenger::m_SendFireControllerStop)
        .Field("sendProjectileLaunched", &Messenger::m_SendProjectileLaunched)
        .Field("sendProjectileLaunchedUpdate", &Messenger::m_SendProjectileLaunchedUpdate)
        .Field("sendProjectileDetonation", &Messenger::m_SendProjectileDetonation)
        .Field("sendTargetableHit", &Messenger::m_SendTargetableHit)
        .Field("sendTargetableDetected", &Messenger::m_SendTargetableDetected)
        .Field("sendTargetableNotDetected", &Messenger::m_SendTargetableNotDetected)
        .Method("Awake", &Messenger::Awake, MethodAttributes::Private)
        .Method("Send", TE::RegistrationHelpers::Member<Messenger, void(Tarnix::String*)>(&Messenger::Send))
        .Method("Send", TE::RegistrationHelpers::Member<Messenger, void(Tarnix::String*, Tarnix::Object*)>(&Messenger::Send))
        .Method("ForwardFireControllerStart", &Messenger::ForwardFireControllerStart, MethodAttributes::Private)
        .Method("ForwardFireControllerUpdate", &Messenger::ForwardFireControllerUpdate, MethodAttributes::Private)
        .Method("ForwardFireControllerTargetUpdate", &Messenger::ForwardFireControllerTargetUpdate, MethodAttributes::Private)
        .Method("ForwardFireControllerIdleUpdate", &Messenger::ForwardFireControllerIdleUpdate, MethodAttributes::Private)
        .Method("ForwardFireControllerFire", &Messenger::ForwardFireControllerFire, MethodAttributes::Private)
        .Method("ForwardFireControllerStop", &Messenger::ForwardFireControllerStop, MethodAttributes::Private)
        .Method("ForwardProjectileLaunched", &Messenger::ForwardProjectileLaunched, MethodAttributes::Private)
        .Method("ForwardProjectileLaunchedUpdate", &Messenger::ForwardProjectileLaunchedUpdate, MethodAttributes::Private)
        .Method("ForwardProjectileDetonation", &Messenger::ForwardProjectileDetonation, MethodAttributes::Private)
        .Method("ForwardTargetableHit", &Messenger::ForwardTargetableHit, MethodAttributes::Private)
        .Method("ForwardTargetableDetected", &Messenger::ForwardTargetableDetected, MethodAttributes::Private)
        .Method("ForwardTargetableNotDetected", &Messenger::ForwardTargetableNotDetected, MethodAttributes::Private);
}
} // namespace Targeting
