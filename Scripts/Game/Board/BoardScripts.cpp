/*
 * Gathers the separate registrations of the board's scripts into one call. Each function called
 * receives the same image and adds its own classes to it, as RegisterBoardBackground does with a
 * class builder. A script left out of this list is not registered by this call.
 */
#include "Scripts/Game/Board/BoardScripts.h"

#include "Scripts/Game/Board/BoardBackground.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/BottleGame.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/PieceLook.h"
#include "Scripts/Game/Board/PieceLookBase.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/Board/SmallComponents.h"
#include "Scripts/Game/Board/TileBoardBackground.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Screens/BoardStandalone.h"
#include "Scripts/Game/Screens/CapsuleInput.h"
#include "Scripts/Game/Screens/EffectAnimation.h"
#include "Scripts/Game/Screens/LevelTable.h"

namespace Game
{
void RegisterBoardScripts(Tarnix::Image* game)
{
    RegisterGameMode(game);
    RegisterLevelTable(game);
    RegisterOnlineRoomState(game);
    RegisterScoreKeeper(game);
    // RegisterPieceLook comes later in this list. The calls return nothing and the order is not
    // checked here, so a moved line reports no error at this point.
    RegisterPieceLookBase(game);
    RegisterBottleCell(game);
    RegisterBottle(game);
    RegisterCapsuleController(game);
    RegisterCapsuleInput(game);
    RegisterBoardStandalone(game);
    RegisterEffectAnimation(game);
    RegisterPieceLook(game);
    RegisterBoardBackground(game);
    RegisterTileBoardBackground(game);
    RegisterGameFlow(game);
    RegisterBottleGame(game);
    RegisterSmallComponents(game);
    RegisterRayUtilities(game);
}
} // namespace Game
