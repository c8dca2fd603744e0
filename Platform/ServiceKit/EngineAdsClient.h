#pragma once
// The engine maker's ads client stand-in: initialised with a game id and a test-mode flag,
// ready (once initialised, as the profile says), showing a placement until its result is
// delivered through the main-thread pump (ServicePump.h). Every call is a record ("EngineAds
// <call> ..."). Main thread.

#include <functional>
#include <string>

namespace ServiceKit
{
// The show results the client answers.
enum EngineAdsResult : int
{
    kEngineAdsFailed = 0,
    kEngineAdsSkipped = 1,
    kEngineAdsFinished = 2,
};

void EngineAdsInitialize(const std::string& gameId, bool testMode);
bool EngineAdsIsInitialized();
// The placement's readiness (empty: the default placement); false before initialising.
bool EngineAdsIsReady(const std::string& placement = {});
// Shows the placement: showing until the result (the profile's; failed when not ready) is
// delivered, then onResult (may be empty) gets it.
void EngineAdsShow(const std::string& placement, std::function<void(int result)> onResult);
bool EngineAdsIsShowing();

void ResetEngineAdsClient();
} // namespace ServiceKit
