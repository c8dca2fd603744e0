#pragma once
// The board scene's UI, written over the kit scene builder with the widget kit's and the game's
// classes: a UI camera with its event camera (2-D point tests) showing only the UI layer, a root
// of the design screen (kUiWidth x kUiHeight units: a unit a pixel on a third of the reference
// phone's screen), the game's UI atlas and its font baked from DejaVu Sans; the HUD (level and
// monsters, the pause and settings buttons), the on-screen controls (event triggers calling the
// capsule input's press and release methods), the popups (pause, settings with its switches,
// game over with its best row, level cleared with its leader row, the message popup with its
// button grid, the store-link popup), each with its popup panel and tweeners, and the screens'
// small scripts; the flag sprites among the resources. In online play the match HUD with both
// players' panels, the quick messages, the sticker picker and the match's two end screens.
#include "Runtime/Math/Vector3.h"
#include "Tools/DataBuilder/Game/GameBoardScene.h"

#include <string>

namespace TrelmEngine
{
class Camera;
}

namespace Game
{
class CapsuleInput;
}

namespace GameBoard
{
constexpr int kUiWidth = 375, kUiHeight = 812;
// The UI root's place in the world, away from the board's camera.
constexpr float kUiRootX = 1000.0f;
// The font: DejaVu Sans at this many pixels, printable ASCII.
constexpr int kUiFontSize = 16;
constexpr const char* kUiFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Widget units from the screen's centre, y up.
struct UiBox
{
    float x, y;
    int width, height;
};
// The HUD: the level label after its caption (left), the monsters label after its icon, the
// settings and pause buttons (right).
constexpr UiBox kHudLevelCaption = {-160, 386, 50, 20};
constexpr UiBox kHudLevel = {-100, 386, 90, 20};
constexpr UiBox kHudMonsters = {20, 386, 80, 20};
constexpr UiBox kHudMonsterIcon = {-6, 386, 20, 20};
constexpr UiBox kHudSettings = {112, 386, 32, 32};
constexpr UiBox kHudPause = {156, 386, 32, 32};
// The controls along the bottom: left, down, right, rotate.
constexpr UiBox kControls[] = {{-138, -370, 60, 60}, {-46, -370, 60, 60}, {46, -370, 60, 60}, {138, -370, 60, 60}};
// A popup's window and its buttons' size.
constexpr int kWindowWidth = 300, kWindowHeight = 300;
// Text inside a window keeps this far from its sides.
constexpr int kTextMargin = 16;
constexpr int kButtonWidth = 120, kButtonHeight = 36;
// A square icon button's side.
constexpr int kSmall = 36;
// The widget kit's centre pivot.
constexpr int kCentre = 4;
// The notched screen's status bar, in design units, which the notched scenes keep clear.
constexpr float kNotchInset = 44.0f;
constexpr UiBox Box(float x, float y, int width = kButtonWidth, int height = kButtonHeight)
{
    return {x, y, width, height};
}
// The popups' buttons where their windows rest (centred on the screen).
constexpr UiBox kPauseResume = {0, 30, kButtonWidth, kButtonHeight};
constexpr UiBox kPauseHome = {-66, -40, kButtonWidth, kButtonHeight};
constexpr UiBox kPauseTrack = {66, -40, kButtonWidth, kButtonHeight};
// The switches' tracks (the knob slides on each) and the settings' buttons.
constexpr UiBox kSettingsSwitches[] = {{40, 50, 140, 40}, {40, 0, 140, 40}};
constexpr UiBox kSettingsResume = {-66, -90, kButtonWidth, kButtonHeight};
constexpr UiBox kSettingsTrack = {66, -90, kButtonWidth, kButtonHeight};
constexpr UiBox kEndLeft = {-66, -115, kButtonWidth, kButtonHeight};
constexpr UiBox kEndRight = {66, -115, kButtonWidth, kButtonHeight};
// The end screens' labels: the score and the seconds.
constexpr UiBox kEndScore = {0, 70, 200, 20};
constexpr UiBox kEndTime = {0, 45, 200, 20};
constexpr float kTweenSeconds = 0.25f;
// Online play: the match's seconds, the two players' panels and the quick-message toggle.
constexpr UiBox kMatchSeconds = {0, 386, 80, 20};
constexpr UiBox kMatchPanels[] = {{-100, 350, 150, 30}, {100, 350, 150, 30}};
constexpr UiBox kQuickOpen = {150, 300, 50, 30};

// Adds the UI; the main camera stops drawing the UI layer. False with error.
bool WriteUi(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, Made& made, TrelmEngine::Camera* mainCamera,
             Game::CapsuleInput* capsuleInput, std::string& error);
} // namespace GameBoard
