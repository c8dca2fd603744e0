/*
 * Answers ad calls from the service clients' profile instead of showing an ad. Initialising and
 * showing are recorded, and a show's result is posted through PostServiceAnswer rather than
 * returned. One shared state holds the initialised flag and the count of unanswered shows.
 */
#include "Platform/ServiceKit/EngineAdsClient.h"

#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

namespace ServiceKit
{
namespace
{
constexpr char kEngineAdsService[] = "EngineAds";

struct EngineAdsState
{
    bool initialised = false;
    // Shows whose result is not yet delivered.
    int showing = 0;
};

EngineAdsState& EngineAdsClientState()
{
    static EngineAdsState state;
    return state;
}

std::string PlacementName(const std::string& placement)
{
    return placement.empty() ? std::string("default") : placement;
}
} // namespace

void EngineAdsInitialize(const std::string& gameId, bool testMode)
{
    RecordServiceCall(kEngineAdsService, "initialize", gameId + " testMode=" + (testMode ? "1" : "0"));
    EngineAdsClientState().initialised = true;
}

bool EngineAdsIsInitialized()
{
    return EngineAdsClientState().initialised;
}

bool EngineAdsIsReady(const std::string& placement)
{
    (void)placement;
    // Ready needs both an earlier initialise and the profile's consent; the placement makes no
    // difference.
    return EngineAdsClientState().initialised && GetServiceClientsProfile().engineAds.ready;
}

void EngineAdsShow(const std::string& placement, std::function<void(int result)> onResult)
{
    RecordServiceCall(kEngineAdsService, "show", PlacementName(placement) + (onResult ? " withResult" : ""));
    // Fixed at the call, so a later change of profile or a reset does not alter this answer.
    const int result = EngineAdsIsReady(placement) ? GetServiceClientsProfile().engineAds.showResult : kEngineAdsFailed;
    ++EngineAdsClientState().showing;
    PostServiceAnswer([result, onResult = std::move(onResult)] {
        // A reset may have zeroed the count while this answer was waiting; the check keeps it from
        // going negative. Counting down before the callback lets onResult see its own show as
        // over.
        if (EngineAdsClientState().showing > 0)
            --EngineAdsClientState().showing;
        if (onResult)
            onResult(result);
    });
}

bool EngineAdsIsShowing()
{
    return EngineAdsClientState().showing > 0;
}

void ResetEngineAdsClient()
{
    EngineAdsClientState() = EngineAdsState{};
}
} // namespace ServiceKit
