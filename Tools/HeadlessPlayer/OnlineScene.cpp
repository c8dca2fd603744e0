/*
 * Adds one scripted object to the scene being built, then sets its server text and timings.
 */
#include "Tools/HeadlessPlayer/OnlineScene.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineProbe.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

bool WriteOnlineScene(KitSceneBuilder& builder, const char* server, std::string& error)
{
    auto* probe = builder.AddScript<Game::OnlineProbe>(builder.AddGameObject(GameNames::kOnlineProbeClass, Vector3f(0.0f, 0.0f, 0.0f)));
    if (probe == nullptr)
    {
        // Written only on failure; success leaves the caller's text alone.
        error = "the online probe could not be added";
        return false;
    }
    // The string is a managed object, so its reference is stored through the collector; the floats
    // are plain assignments.
    Tarnix::Collector::StoreReference(&probe->server, Tarnix::String::New(server));
    probe->pingInterval = kOnlineScenePingInterval;
    probe->holdSeconds = kOnlineSceneHoldSeconds;
    probe->giveUpSeconds = kOnlineSceneGiveUpSeconds;
    return true;
}
