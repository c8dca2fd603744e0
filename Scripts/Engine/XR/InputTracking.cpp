/*
 * Keeps four static events and raises one of them for each tracking report. Handlers are added and
 * removed through the accessor pairs, which all go through Change. InvokeTrackingEvent picks an
 * event by its type number, fills an XRNodeState and passes it to the handler. Both paths make
 * sure the type initialiser has run before they touch the statics, because Cctor sets all four to
 * null.
 */
#include "Scripts/Engine/XR/InputTracking.h"

#include "Platform/Tarnix/ActionImpl.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <string>

namespace TrelmEngine::XR
{
// Null means that the event has no handler.
InputTracking::Handler* InputTracking::s_TrackingEventA = nullptr;
InputTracking::Handler* InputTracking::s_TrackingEventB = nullptr;
InputTracking::Handler* InputTracking::s_TrackingEventC = nullptr;
InputTracking::Handler* InputTracking::s_TrackingEventD = nullptr;

namespace
{
// The type initialiser first: it would clear a handler added before it ran.
void Change(void (*change)(InputTracking::Handler*&, InputTracking::Handler*), InputTracking::Handler*& event, InputTracking::Handler* handler)
{
    InputTracking::StaticClass()->EnsureInitialized();
    // The event is passed by reference, so the helper's result lands in the static itself and not
    // in a copy.
    change(event, handler);
}
} // namespace

void InputTracking::Cctor()
{
    s_TrackingEventA = s_TrackingEventB = s_TrackingEventC = s_TrackingEventD = nullptr;
}

// The accessors differ only in the helper and the static they name; the two must stay paired, or a
// handler would be added to one event and removed from another.
void InputTracking::AddTrackingEventA(Handler* handler) { Change(&AddEventHandler<Handler>, s_TrackingEventA, handler); }
void InputTracking::RemoveTrackingEventA(Handler* handler) { Change(&RemoveEventHandler<Handler>, s_TrackingEventA, handler); }
void InputTracking::AddTrackingEventB(Handler* handler) { Change(&AddEventHandler<Handler>, s_TrackingEventB, handler); }
void InputTracking::RemoveTrackingEventB(Handler* handler) { Change(&RemoveEventHandler<Handler>, s_TrackingEventB, handler); }
void InputTracking::AddTrackingEventC(Handler* handler) { Change(&AddEventHandler<Handler>, s_TrackingEventC, handler); }
void InputTracking::RemoveTrackingEventC(Handler* handler) { Change(&RemoveEventHandler<Handler>, s_TrackingEventC, handler); }
void InputTracking::AddTrackingEventD(Handler* handler) { Change(&AddEventHandler<Handler>, s_TrackingEventD, handler); }
void InputTracking::RemoveTrackingEventD(Handler* handler) { Change(&RemoveEventHandler<Handler>, s_TrackingEventD, handler); }

void InputTracking::InvokeTrackingEvent(int32_t type, int32_t nodeType, uint64_t uniqueId, bool tracked)
{
    StaticClass()->EnsureInitialized();
    // Points at the chosen static, so that one read and one null test after the switch serve all
    // four events.
    Handler** event = nullptr;
    // The numbers do not follow the letters: 0 and 1 are C and D, 2 and 3 are A and B. The switch
    // runs before the handler test, so an unknown type raises even when nobody listens.
    switch (type)
    {
    case 0: event = &s_TrackingEventC; break;
    case 1: event = &s_TrackingEventD; break;
    case 2: event = &s_TrackingEventA; break;
    case 3: event = &s_TrackingEventB; break;
    default:
        // The event pointer is still null in this branch, so the code below relies on RaiseNew not
        // returning.
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), ("Unknown tracking event type: " + std::to_string(type)).c_str());
    }
    // Read once into a local, so the null test and the call use the same handler.
    Handler* handler = ReadEventHandler(*event);
    if (handler == nullptr)
        return;
    // The braces zero every field, so those not set below do not carry stray values. Type 2 with
    // node type 3, identifier 7 and tracked true gives the handlers of A a state with 3, 7 and a
    // flag of 1.
    XRNodeState state{};
    state.m_Type = nodeType;
    state.m_Tracked = tracked ? 1 : 0;
    state.m_UniqueID = uniqueId;
    handler->Invoke(state);
}

void RegisterInputTracking(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The result is dropped; the call is there to obtain the handler class before fields of that
    // type are registered.
    InputTracking::Handler::StaticClass();
    ClassBuilder<InputTracking>(module, "TrelmEngine.XR", "InputTracking", kStaticClass)
        .StaticField("TrackingEventA", &InputTracking::s_TrackingEventA, kPrivateStatic)
        .StaticField("TrackingEventB", &InputTracking::s_TrackingEventB, kPrivateStatic)
        .StaticField("TrackingEventC", &InputTracking::s_TrackingEventC, kPrivateStatic)
        .StaticField("TrackingEventD", &InputTracking::s_TrackingEventD, kPrivateStatic)
        .Method("add_TrackingEventA", &InputTracking::AddTrackingEventA, kAccessor)
        .Method("remove_TrackingEventA", &InputTracking::RemoveTrackingEventA, kAccessor)
        .Method("add_TrackingEventB", &InputTracking::AddTrackingEventB, kAccessor)
        .Method("remove_TrackingEventB", &InputTracking::RemoveTrackingEventB, kAccessor)
        .Method("add_TrackingEventC", &InputTracking::AddTrackingEventC, kAccessor)
        .Method("remove_TrackingEventC", &InputTracking::RemoveTrackingEventC, kAccessor)
        .Method("add_TrackingEventD", &InputTracking::AddTrackingEventD, kAccessor)
        .Method("remove_TrackingEventD", &InputTracking::RemoveTrackingEventD, kAccessor)
        .Method("InvokeTrackingEvent", &InputTracking::InvokeTrackingEvent, kInternal)
        .TypeInitializer<&InputTracking::Cctor>();
}
} // namespace TrelmEngine::XR
