/*
 * Raises the script event stateChanged when the engine reports a change of the analytics session,
 * and registers the classes involved. The add and remove accessors change one static delegate
 * field, which CallSessionStateChanged reads and invokes. The delegate's Invoke then packs the
 * four values for the multicast call.
 */
#include "Scripts/Engine/Analytics/AnalyticsSessionInfo.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/EnumNames.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::Analytics
{
// Null while no handler is added.
AnalyticsSessionInfo::SessionStateHandler* AnalyticsSessionInfo::s_StateChanged = nullptr;

void AnalyticsSessionInfo::SessionStateHandler::Invoke(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                                       bool sessionChanged)
{
    // The array holds the addresses of the parameters themselves, in the delegate's signature
    // order, so it is valid only during this call.
    void* arguments[] = {&sessionState, &sessionId, &sessionElapsedTime, &sessionChanged};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void AnalyticsSessionInfo::AddStateChanged(SessionStateHandler* handler) { AddEventHandler(s_StateChanged, handler); }
void AnalyticsSessionInfo::RemoveStateChanged(SessionStateHandler* handler) { RemoveEventHandler(s_StateChanged, handler); }

void AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                                   bool sessionChanged)
{
    // The field is read once into a local, so a handler that adds or removes others during the
    // raise does not change who this raise reaches. Null means there is nobody to call.
    if (SessionStateHandler* handler = ReadEventHandler(s_StateChanged))
        handler->Invoke(sessionState, sessionId, sessionElapsedTime, sessionChanged);
}

void RegisterAnalyticsSessionInfo(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const kNamespace = "TrelmEngine.Analytics";
    const Class* state = ClassBuilder<AnalyticsSessionState>(module, kNamespace, "AnalyticsSessionState").Get();
    // A state given one of these names is reported in custom events by that name; any other value
    // goes as its digits.
    RegisterEnumNames(state, {{"kSessionStopped", 0}, {"kSessionStarted", 1}, {"kSessionPaused", 2}, {"kSessionResumed", 3}});
    Class* info = ClassBuilder<AnalyticsSessionInfo>(module, kNamespace, "AnalyticsSessionInfo", kStaticClass).Get();
    ClassBuilder<AnalyticsSessionInfo::SessionStateHandler>(info, "SessionStateHandler", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &AnalyticsSessionInfo::SessionStateHandler::Invoke);
    // The members come in a second step because their types name SessionStateHandler, and that
    // class is nested in info, so info has to exist before it.
    ClassBuilder<AnalyticsSessionInfo>::Extend(info)
        .StaticField("stateChanged", &AnalyticsSessionInfo::s_StateChanged, kPrivateStatic)
        .Method("add_stateChanged", &AnalyticsSessionInfo::AddStateChanged, kAccessor)
        .Method("remove_stateChanged", &AnalyticsSessionInfo::RemoveStateChanged, kAccessor)
        .Method("CallSessionStateChanged", &AnalyticsSessionInfo::CallSessionStateChanged, kInternal);
}
} // namespace TrelmEngine::Analytics
