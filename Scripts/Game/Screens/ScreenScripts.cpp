#include "Scripts/Game/Screens/ScreenScripts.h"

#include "Scripts/Game/Screens/Avatar.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/LoadingScreen.h"
#include "Scripts/Game/Screens/MenuScreens.h"
#include "Scripts/Game/Screens/SceneFader.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/SettingsPopups.h"
#include "Scripts/Game/Screens/Shop.h"

namespace Game
{
void RegisterScreenScripts(Tarnix::Image* game)
{
    // The records and rows before the screens whose fields hold them.
    RegisterPopupPanel(game);
    RegisterScreenCounters(game);
    RegisterAvatar(game);
    RegisterLeaderboards(game);
    RegisterSettingsPopups(game);
    RegisterBoardHud(game);
    RegisterEndScreens(game);
    // The menus: the shop before the home screen that opens it.
    RegisterLoadingScreen(game);
    RegisterShop(game);
    RegisterMenuScreens(game);
    RegisterSceneFader(game);
}
} // namespace Game
