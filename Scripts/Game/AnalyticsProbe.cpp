/*
 * Exercises the advertising settings, remote settings and analytics calls from a script component
 * and prints what they answer. Awake prints the settings and subscribes three handlers;
 * OnCompleted sets m_Completed once a completion comes from the server, and a later Update sends
 * the two reports a single time. Every handler line also tells whether it ran on the thread that
 * Awake stored. The handlers are looked up by name, so they work only if RegisterAnalyticsProbe
 * has registered them under the same names.
 */
#include "Scripts/Game/AnalyticsProbe.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Decimal.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Analytics/Analytics.h"
#include "Scripts/Engine/Analytics/AnalyticsSessionInfo.h"
#include "Scripts/Engine/Analytics/RemoteSettings.h"
#include "Scripts/Engine/Analytics/TrelmAdsSettings.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <thread>

namespace Game
{
// Names of its own: the game's probes share build batches.
namespace
{
using Tarnix::String;
using TrelmEngine::RemoteSettings;

// Platform numbers handed to GetGameId, so both game ids can be printed whichever platform the
// player runs on.
constexpr int32_t kAnalyticsProbeIPhone = 8;
constexpr int32_t kAnalyticsProbeAndroid = 11;

// Written in Awake before the handlers are subscribed, so a notice they receive has a thread to
// compare with.
std::thread::id s_AnalyticsProbeThread;

void AnalyticsProbeLine(const char* line)
{
    // Flushed line by line because output to a pipe or file is buffered in blocks, and a player
    // that is killed would lose the last lines.
    std::printf("AnalyticsProbe: %s\n", line);
    std::fflush(stdout);
}

int HeardOnAwakeThread()
{
    return std::this_thread::get_id() == s_AnalyticsProbeThread ? 1 : 0;
}

template<class D>
D* ProbeHandler(AnalyticsProbe* probe, const char* method)
{
    // Makes a new delegate on every call, bound to the probe and the named method. OnDestroy
    // therefore removes delegates equal in target and method to those Awake added, not the same
    // objects.
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), probe, AnalyticsProbe::StaticClass()->FindOwnMethod(method, -1)));
}
} // namespace

void AnalyticsProbe::Awake()
{
    using TrelmEngine::Advertisements::TrelmAdsSettings;
    s_AnalyticsProbeThread = std::this_thread::get_id();
    char line[256];
    // The strings from Utf8Of are temporaries that live until the end of this full statement, so
    // their c_str pointers stay valid during the call. Longer text is cut to the buffer.
    std::snprintf(line, sizeof(line), "ads enabled %d startup %d test %d game %s %s", int(TrelmAdsSettings::GetEnabled()),
                  int(TrelmAdsSettings::GetInitializeOnStartup()), int(TrelmAdsSettings::GetTestMode()),
                  Tarnix::Utf8Of(TrelmAdsSettings::GetGameId(kAnalyticsProbeIPhone)).c_str(), Tarnix::Utf8Of(TrelmAdsSettings::GetGameId(kAnalyticsProbeAndroid)).c_str());
    AnalyticsProbeLine(line);
    RemoteSettings::AddBeforeFetchFromServer(ProbeHandler<Tarnix::Action>(this, "OnBeforeFetch"));
    RemoteSettings::AddUpdated(ProbeHandler<RemoteSettings::UpdateHandler>(this, "OnUpdated"));
    RemoteSettings::AddUpdateCompleted(ProbeHandler<RemoteSettings::CompletedHandler>(this, "OnCompleted"));
}

void AnalyticsProbe::OnDestroy()
{
    RemoteSettings::RemoveBeforeFetchFromServer(ProbeHandler<Tarnix::Action>(this, "OnBeforeFetch"));
    RemoteSettings::RemoveUpdated(ProbeHandler<RemoteSettings::UpdateHandler>(this, "OnUpdated"));
    RemoteSettings::RemoveUpdateCompleted(ProbeHandler<RemoteSettings::CompletedHandler>(this, "OnCompleted"));
}

void AnalyticsProbe::OnBeforeFetch()
{
    char line[64];
    std::snprintf(line, sizeof(line), "before fetch main %d", HeardOnAwakeThread());
    AnalyticsProbeLine(line);
}

void AnalyticsProbe::OnUpdated()
{
    char line[64];
    std::snprintf(line, sizeof(line), "updated main %d", HeardOnAwakeThread());
    AnalyticsProbeLine(line);
}

void AnalyticsProbe::OnCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse)
{
    char line[96];
    std::snprintf(line, sizeof(line), "completed %d %d %d main %d", int(wasUpdatedFromServer), int(settingsChanged), int(serverResponse),
                  HeardOnAwakeThread());
    AnalyticsProbeLine(line);
    // A completion without the server is printed but does not start the reports. The flag is never
    // set back, so a later completion of that sort does not undo it.
    if (wasUpdatedFromServer)
        m_Completed = true;
}

// Once the server's configuration has come: a byte, a float, an enumeration and a bool, then a
// purchase.
void AnalyticsProbe::Update()
{
    using TrelmEngine::Analytics::Analytics;
    if (!m_Completed || m_Reported)
        return;
    // Set before the reports are sent, so the following frames return early whatever the calls
    // below answer.
    m_Reported = true;
    auto* parameters = Tarnix::Dictionary<String*, Tarnix::Object*>::New();
    // The boxed type goes along with the value. 200 fits an unsigned byte but would read as -56 in
    // a signed one, and 0.1f widened to double is about 0.100000001, so a wrong conversion becomes
    // visible.
    parameters->Add(String::New("level"), Tarnix::Box(uint8_t(200)));
    parameters->Add(String::New("ratio"), Tarnix::Box(0.1f));
    parameters->Add(String::New("state"), Tarnix::Box(TrelmEngine::Analytics::AnalyticsSessionState::kSessionResumed));
    parameters->Add(String::New("tutorial"), Tarnix::Box(true));
    char line[64];
    std::snprintf(line, sizeof(line), "custom event %d", int(Analytics::ReportCustomEvent(String::New("probe"), parameters)));
    AnalyticsProbeLine(line);
    const auto purchase = Analytics::Transaction(String::New("gems"), Tarnix::Decimal::FromDouble(0.99), String::New("EUR"), nullptr, nullptr, false);
    std::snprintf(line, sizeof(line), "transaction %d", int(purchase));
    AnalyticsProbeLine(line);
}

void RegisterAnalyticsProbe(Tarnix::Image* game)
{
    // The method names have to match the strings given to ProbeHandler: renaming OnUpdated here
    // alone would leave its lookup without a method.
    Tarnix::ClassBuilder<AnalyticsProbe>(game, GameNames::kNamespace, GameNames::kAnalyticsProbeClass)
        .Field("m_Completed", &AnalyticsProbe::m_Completed)
        .Field("m_Reported", &AnalyticsProbe::m_Reported)
        .Method("Awake", &AnalyticsProbe::Awake)
        .Method("Update", &AnalyticsProbe::Update)
        .Method("OnDestroy", &AnalyticsProbe::OnDestroy)
        .Method("OnBeforeFetch", &AnalyticsProbe::OnBeforeFetch)
        .Method("OnUpdated", &AnalyticsProbe::OnUpdated)
        .Method("OnCompleted", &AnalyticsProbe::OnCompleted);
}
} // namespace Game
