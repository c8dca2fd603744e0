/*
 * Adds one scripted object to a scene being built and points its four fetch targets at a server
 * and a local file.
 */
#include "Tools/SceneDemo/WebFetchScene.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/WebFetch.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

bool WriteWebFetchScene(KitSceneBuilder& builder, const char* server, const char* fileUrl, std::string& error)
{
    auto* fetch = builder.AddScript<Game::WebFetch>(builder.AddGameObject(GameNames::kWebFetchClass, Vector3f(0.0f, 0.0f, 0.0f)));
    if (fetch == nullptr)
    {
        error = "the web-fetch behaviour could not be added";
        return false;
    }
    // Must not be null, and should not end in a slash, since each path below brings its own:
    // "host" gives "host/text.txt".
    const std::string base = server;
    Tarnix::Collector::StoreReference(&fetch->imageUrl, Tarnix::String::New((base + "/image.png").c_str()));
    Tarnix::Collector::StoreReference(&fetch->textUrl, Tarnix::String::New((base + "/text.txt").c_str()));
    Tarnix::Collector::StoreReference(&fetch->failingUrl, Tarnix::String::New((base + "/failing").c_str()));
    // Used whole, without the server prefix, so it has to be a complete URL already.
    Tarnix::Collector::StoreReference(&fetch->fileUrl, Tarnix::String::New(fileUrl));
    fetch->giveUpSeconds = kWebFetchGiveUpSeconds;
    return true;
}
