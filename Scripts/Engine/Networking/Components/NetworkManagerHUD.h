#pragma once
// TrelmEngine.Networking.NetworkManagerHUD: a ready-made control panel for the NetworkManager on
// its game object. Every GUI pass it draws a column of widgets that follows the session's state
// (start buttons and the address field, the connecting line, status lines, the ready and stop
// buttons, the room service's section); every frame the S, H, C and X keys start and stop the
// same way. It keeps no session state: everything is read from the manager at draw time, and a
// click acts within the pass. Main thread only.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
class NetworkManager;

class NetworkManagerHUD : public MonoBehaviour
{
    TARNIX_CLASS(NetworkManagerHUD, MonoBehaviour)
public:
    // The platform on which the panel offers no server.
    static constexpr int32_t kNoServerPlatform = 17;

    void Ctor();
    void Awake();
    void Update();
    void OnGUI();

    NetworkManager* targetManager;
    bool panelVisible;
    int32_t panelOffsetX;
    int32_t panelOffsetY;
    bool hostPickerOpen;

private:
    // False once an action destroyed the manager: the rest of the pass is skipped.
    bool ManagerAlive();
    bool DrawStartSection(float& y);
    void DrawRoomSection(float y);
};

void RegisterNetworkManagerHUD(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
