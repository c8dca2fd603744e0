#pragma once
// Game.AnalyticsListener: a script object whose methods serve as handlers of the analytics
// events; each call records one line under the listener's name. A listener may be told to
// remove another one's handler from inside its own call.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Analytics/AnalyticsSessionInfo.h"

#include <string>
#include <vector>

namespace Tarnix
{
class String;
}

namespace AnalyticsTest
{
class AnalyticsListener : public Tarnix::Object
{
    TARNIX_CLASS(AnalyticsListener, Tarnix::Object)
public:
    static AnalyticsListener* New(const char* name);

    void OnUpdated();
    void OnBeforeFetch();
    void OnCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse);
    void OnSession(TrelmEngine::Analytics::AnalyticsSessionState state, int64_t sessionId, int64_t elapsed, bool changed);
    void OnConfigUpdated(bool wasLastUpdatedFromServer);

    // A delegate of that class calling the named method on this listener.
    template<class D>
    D* Handler(const char* method)
    {
        return static_cast<D*>(NewHandler(D::StaticClass(), method));
    }
    Tarnix::Object* NewHandler(Tarnix::Class* delegateClass, const char* method);

    // "<name> <event> <values>", in call order.
    static std::vector<std::string>& Calls();

    Tarnix::String* m_Name;
    // Run once at the next call, then cleared (never a script reference: tests keep those).
    static inline void (*s_OnNextCall)() = nullptr;
};

void RegisterAnalyticsTestScripts();
} // namespace AnalyticsTest
