#pragma once
// Game.AnalyticsProbe: the player runs' check of the analytics script API through the whole
// player. Only test data carries it (WritePlayerData --analytics-probe). Awake writes the
// advertising settings ("AnalyticsProbe: ads enabled 1 startup 0 test 1 game <id for iOS> <id for
// Android>") and listens to the remote-settings events, each heard as a line ("before fetch",
// "updated", "completed <from server> <changed> <response>", each with "main 1" when heard on the
// thread Awake ran on). The Update after the first completion from the server reports a custom
// event with four typed parameters and a transaction, and writes their answers ("custom event 0",
// "transaction 0"). The lines go to standard output, flushed.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class AnalyticsProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(AnalyticsProbe, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    void Update();
    // Stops listening: no notice reaches a destroyed probe.
    void OnDestroy();

    void OnBeforeFetch();
    void OnUpdated();
    void OnCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse);

    bool m_Completed;
    bool m_Reported;
};

void RegisterAnalyticsProbe(Tarnix::Image* game);
} // namespace Game
