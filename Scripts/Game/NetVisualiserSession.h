#pragma once
// Game.NetVisualiserSession, the networked visualiser scenes' behaviour: one side of a session of
// the networking package's manager over 127.0.0.1, host or client. Both make the same networked
// body (a kinematic 2-D body, its motion synchronised, with the transform visualiser); the host
// publishes it and, once the client is ready, moves it (NetVisualiserShapes.h); the client's copy
// keeps its spawn pose, so its visualiser's lines show where the synchronisation heads. Each side
// waits for its peer at a fixed frame, pumping the session with the clock held, so the frames are
// the same run to run; each step is printed. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class GameObject;
namespace Networking
{
class NetworkManager;
}
} // namespace TrelmEngine

namespace Game
{
class NetVisualiserSession : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(NetVisualiserSession, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Update();
    void OnDestroy();

    // The host listens on hostPort, the client joins it.
    bool isHost;
    int32_t hostPort;

    // The run's: the session's manager (a NetworkManager; held by its base, as the game's image is
    // registered before the networking one's), the host's body, the updates so far.
    TrelmEngine::MonoBehaviour* m_Manager;
    TrelmEngine::GameObject* m_Body;
    int32_t m_Frame;

private:
    TrelmEngine::GameObject* MakeBody(const char* name);
    void HostFrame();
    void ClientFrame();
    TrelmEngine::Networking::NetworkManager* Manager();
};

void RegisterNetVisualiserSession(Tarnix::Image* game);
} // namespace Game
