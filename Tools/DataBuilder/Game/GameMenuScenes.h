#pragma once
// The game's menu scenes, each over a kit scene builder of its own with the game's and the kits'
// classes: "Loading" (the loading screen with its percent label and bar, the services object,
// the sound manager and its pool), "Home" (the home screen's buttons and its popups: settings
// with the switches, the profile option, the volume slider and the reset, more games with the
// gallery of five tiles and the share, the shop's four rows, the skin choice's five items, the
// message and store-link popups, the online users popup; the leaderboard service and the social
// client), "Track" and "TrackNotch" (the track screen, header and ranking panel with its rows,
// the statistics and ranking popups, the skin choice, the message popup), "Tutorial",
// "TrackComplete" and the online menus (OnlineMenuScene.h, with the message popup). Every scene
// has a camera clearing to the board's background under the UI camera, and the sound manager
// with every clip; every button's click list names its handler.
#include "Tools/DataBuilder/Game/GameBoardScene.h"
#include "Tools/DataBuilder/Game/GameBoardUi.h"

#include <string>

class DataFolderWriter;
class KitSceneBuilder;

namespace GameMenus
{
// The home menu's buttons, top down (the three tracks first), and the track screen's play, in
// design units: where the replays tap them.
constexpr int kMenuButtonWidth = 200;
constexpr GameBoard::UiBox HomeMenuButton(int index)
{
    return {0, 220 - 52.0f * float(index), kMenuButtonWidth, 40};
}
// The track's actions (play, and the ranking and skins buttons below it) sit under one node here.
constexpr float kTrackActionsY = -150;
constexpr GameBoard::UiBox kTrackPlay = {0, kTrackActionsY, kMenuButtonWidth, 44};
// The scene named `name` (one of the menu scenes of GameNames.h) through the builder; its assets
// go to assetFile, the clips' bytes to resourceFile (a name in the writer's data folder). False with error when a part cannot be made
// or the name is no menu scene.
bool Write(const char* name, KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile,
           GameBoard::Made& made, std::string& error, const GameBoard::ServiceSettings& services);
// Whether the scene of that name is a menu scene written here.
bool IsMenuScene(const char* name);
} // namespace GameMenus
