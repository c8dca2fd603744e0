#pragma once
// StartupServices: on the first scene's services object, starts every outside service once per
// process: the remote configuration (primary address, backup, then the default text among the
// resources; retried every second until one is in force), the player's country from a location
// service once, the social client, push notifications, the online connection and the
// advertising rules. Addresses are held to ServiceAddress's rules: a refused one logs one error
// naming it and is not used; an empty one is no address. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
struct IEnumerator;
} // namespace Tarnix

namespace Game
{
class WebResponse;

class StartupServices : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(StartupServices, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();
    // The location once (while no country is stored), then the configuration from url.
    void FetchConfig(Tarnix::String* url);
    void OnConfigResponse(WebResponse* response);
    void OnLocationResponse(WebResponse* response);
    void OnConfigFailed();
    // Parses and applies the text; raises what the reader raises.
    void ApplyConfig(Tarnix::String* text);
    // Every second: the primary address again while no configuration is in force; ends after
    // the first pass that finds one.
    Tarnix::IEnumerator* RetryLoop();
    void OnFacebookInitialised();
    void OnNotificationReceived(Tarnix::String* payload) { (void)payload; }
    void OnNotificationOpened(Tarnix::String* payload) { (void)payload; }
    void OnIdsAvailable(Tarnix::String* playerId, Tarnix::String* pushToken);

    Tarnix::String* configUrl;
    Tarnix::String* backupConfigUrl;
    Tarnix::String* locationUrl;
    Tarnix::String* pushAppId;
    bool useOwnServer;
    Tarnix::String* serverUrl;
    // How many times the backup address is tried.
    int32_t retriesLeft;
};

class RetryLoopRoutine : public TaskRoutine
{
    TARNIX_CLASS(RetryLoopRoutine, TaskRoutine)
public:
    bool MoveNext();

    StartupServices* owner;
};

void RegisterStartupServices(Tarnix::Image* game);
} // namespace Game
