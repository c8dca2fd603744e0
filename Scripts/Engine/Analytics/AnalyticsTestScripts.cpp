/*
 * Turns analytics events into lines of text, so that a test can compare which handlers ran and in
 * what order. A listener made by New supplies delegates through NewHandler; when an event invokes
 * one, the handler formats its arguments and passes the line to RecordAnalyticsCall. All listeners
 * share one log and one pending hook, both static, so entries stay until a caller clears them.
 * RegisterAnalyticsTestScripts has to run first, because New and NewHandler work through the
 * registered class.
 */
#include "Scripts/Engine/Analytics/AnalyticsTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"

#include <cstdio>
#include <new>

namespace AnalyticsTest
{
namespace
{
void RecordAnalyticsCall(AnalyticsListener& listener, const char* line)
{
    std::string call = Tarnix::Utf8Of(listener.m_Name);
    call += ' ';
    call += line;
    AnalyticsListener::Calls().push_back(call);
    // The hook is cleared before it runs, so a call it triggers does not run it again, and it may
    // set a new one. The current line is already logged by then, so calls made from inside the
    // hook land after it.
    if (void (*next)() = AnalyticsListener::s_OnNextCall)
    {
        AnalyticsListener::s_OnNextCall = nullptr;
        next();
    }
}
} // namespace

AnalyticsListener* AnalyticsListener::New(const char* name)
{
    auto* listener = static_cast<AnalyticsListener*>(StaticClass()->NewObject());
    if (listener == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&listener->m_Name, Tarnix::String::New(name));
    return listener;
}

void AnalyticsListener::OnUpdated() { RecordAnalyticsCall(*this, "updated"); }
void AnalyticsListener::OnBeforeFetch() { RecordAnalyticsCall(*this, "before fetch"); }

void AnalyticsListener::OnCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse)
{
    char line[64];
    // Flags print as 0 or 1, so true, false and 200 give "completed 1 0 200".
    std::snprintf(line, sizeof(line), "completed %d %d %d", int(wasUpdatedFromServer), int(settingsChanged), int(serverResponse));
    RecordAnalyticsCall(*this, line);
}

void AnalyticsListener::OnSession(TrelmEngine::Analytics::AnalyticsSessionState state, int64_t sessionId, int64_t elapsed, bool changed)
{
    char line[96];
    std::snprintf(line, sizeof(line), "session %d %lld %lld %d", int(state), static_cast<long long>(sessionId), static_cast<long long>(elapsed),
                  int(changed));
    RecordAnalyticsCall(*this, line);
}

void AnalyticsListener::OnConfigUpdated(bool wasLastUpdatedFromServer) { RecordAnalyticsCall(*this, wasLastUpdatedFromServer ? "config 1" : "config 0"); }

Tarnix::Object* AnalyticsListener::NewHandler(Tarnix::Class* delegateClass, const char* method)
{
    // The method is looked up by name in the listener's class, so the text must match a name
    // registered below.
    return Tarnix::Delegate::Create(delegateClass, this, StaticClass()->FindOwnMethod(method, -1));
}

std::vector<std::string>& AnalyticsListener::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void RegisterAnalyticsTestScripts()
{
    Tarnix::ClassBuilder<AnalyticsListener>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "AnalyticsListener")
        .Field("m_Name", &AnalyticsListener::m_Name)
        .Method("OnUpdated", &AnalyticsListener::OnUpdated)
        .Method("OnBeforeFetch", &AnalyticsListener::OnBeforeFetch)
        .Method("OnCompleted", &AnalyticsListener::OnCompleted)
        .Method("OnSession", &AnalyticsListener::OnSession)
        .Method("OnConfigUpdated", &AnalyticsListener::OnConfigUpdated);
}
} // namespace AnalyticsTest
