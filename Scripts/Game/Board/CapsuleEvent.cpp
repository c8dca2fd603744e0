/*
 * Turns the generic three-argument event and action definitions into the classes for a code and
 * two BottleCell halves, then creates, raises and subscribes through them. Events and listeners
 * share the same argument list, which lets an action made here be added to an event made here.
 */
#include "Scripts/Game/Board/CapsuleEvent.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Game/Board/BottleCell.h"

namespace Game::CapsuleEvents
{
namespace TEE = TrelmEngine::Events;

namespace
{
Tarnix::Class* Instance(Tarnix::Class* definition)
{
    // The order is the calling order of listeners: the code, the first half, the second half.
    Tarnix::Class* arguments[] = {Tarnix::ClassOf<int32_t>(), BottleCell::StaticClass(), BottleCell::StaticClass()};
    return Tarnix::MakeGenericInstance(definition, arguments, 3);
}
} // namespace

Tarnix::Class* EventClass()
{
    // Built on the first call and reused after it; Register makes that first call early.
    static Tarnix::Class* const s_Class = Instance(TEE::GetEventDefinition(3));
    return s_Class;
}

Tarnix::Class* ActionClass()
{
    static Tarnix::Class* const s_Class = Instance(TEE::GetActionDefinition(3));
    return s_Class;
}

CapsuleEvent* New()
{
    return CapsuleEvent::New(EventClass());
}

void Raise(CapsuleEvent* event, int32_t code, BottleCell* first, BottleCell* second)
{
    if (event == nullptr)
        Tarnix::Raise(nullptr);
    event->Invoke(code, Tarnix::FromObject<Tarnix::Canon<1>*>(first), Tarnix::FromObject<Tarnix::Canon<2>*>(second));
}

void Subscribe(CapsuleEvent* event, Tarnix::Object* target, const char* method)
{
    if (event == nullptr || target == nullptr)
        Tarnix::Raise(nullptr);
    // The lookup uses the name and a count of three parameters, not their types.
    auto* action = static_cast<CapsuleAction*>(Tarnix::Delegate::Create(ActionClass(), target, target->GetClass()->FindOwnMethod(method, 3)));
    event->Subscribe(action);
}

void Register()
{
    CapsuleAction::StaticClass();
    CapsuleEvent::StaticClass();
    EventClass();
    ActionClass();
}
} // namespace Game::CapsuleEvents
