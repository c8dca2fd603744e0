#pragma once
// Game.OnlineProbe: the player runs' check of the online client against the loopback test
// server (Tools/OnlineTestServer). Only test data carries it (WritePlayerData --online-scene).
// Start sets the client's keep-alive period and connects it to `server`; once the main thread
// has seen the connection (the client's "connected" event and the handshake's id) and the
// client's own ping was answered, and `holdSeconds` have passed
// (the server's pings get answered meanwhile), it closes the client and quits the player. With
// no connection or no pong after `giveUpSeconds` it logs an error and quits. Lines go to standard output,
// flushed: "OnlineProbe: connecting to <server>", "OnlineProbe: connected as <id>",
// "OnlineProbe: pong received", "OnlineProbe: closed". Waiting frames sleep a little, since a
// headless run ticks back to back while the network runs on the wall clock. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class SocketEvent;

class OnlineProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(OnlineProbe, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Update();
    // The client's "connected" event (main thread, from its Update).
    void OnConnected(SocketEvent* event);

    Tarnix::String* server;
    float pingInterval;  // seconds
    float holdSeconds;   // seconds connected before closing
    float giveUpSeconds; // seconds without a pong before failing
    // Steady-clock seconds of the start and of the connection (0 until connected).
    double m_StartedAt;
    double m_ConnectedAt;
    bool m_Connected; // the client's "connected" event came
    bool m_PongSeen;
    bool m_Done;
};

void RegisterOnlineProbe(Tarnix::Image* game);
} // namespace Game
