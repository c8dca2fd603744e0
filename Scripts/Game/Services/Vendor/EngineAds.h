#pragma once
// The engine maker's ads client as the game's scripts call it, over the service kit's client
// stand-in: initialise, readiness, show (optionally with options whose result callback gets
// 0 failed, 1 skipped or 2 finished), is-showing. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Game
{
class EngineAdsShowOptions : public Tarnix::Object
{
    TARNIX_CLASS(EngineAdsShowOptions, Tarnix::Object)
public:
    using ResultCallback = TrelmEngine::Events::TrelmAction<int32_t>;
    static EngineAdsShowOptions* New(ResultCallback* resultCallback);

    ResultCallback* resultCallback;
};

class EngineAds : public Tarnix::Object
{
    TARNIX_CLASS(EngineAds, Tarnix::Object)
public:
    static void Initialize(Tarnix::String* gameId, bool testMode);
    // The default placement's readiness.
    static bool IsReady();
    // The default placement, without options.
    static void Show();
    // options may be null; its callback hears the result once, from the main-thread pump.
    static void Show(Tarnix::String* placement, EngineAdsShowOptions* options);
    static bool get_isShowing();
};

void RegisterEngineAds(Tarnix::Image* game);
} // namespace Game
