/*
 * Builds the board scene's user interface: HUD, on-screen controls, popups and the online match
 * parts. WriteUi makes the assets, then the UI camera and root, then the screen scripts, and last
 * the windows, because a window's buttons need their script to exist as the target. The scripts
 * live under the Screens node, apart from the windows they are linked to, so hiding a window
 * leaves its script's object active. UiWriter carries the builder, the root and the error text
 * through both functions, and WriteOnlineParts runs at the end on the same writer. A part that
 * fails a check ends the build with false, and what was added before it stays in the builder.
 */
#include "Tools/DataBuilder/Game/GameBoardUi.h"
#include "Tools/DataBuilder/Game/GameUiWriter.h"
#include "Tools/DataBuilder/Game/OnlineMenuScene.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/CapsuleInput.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/SettingsPopups.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Tools/DataBuilder/BitmapFontBaker.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cctype>

namespace GameBoard
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The board scene's online parts: the match HUD (the seconds and a panel per player with its
// count, picture, flag and quick-message bubble), the match controller over the same panels,
// the quick messages (a toggle, the panel of 14 phrases with its close and countdown), the
// sticker picker, and the two end screens of a match with their player rows; the HUD and the
// toggle are shown only in online play.
bool WriteOnlineParts(UiWriter& ui, TE::GameObject* screens)
{
    KitSceneBuilder& b = ui.b;
    // The match script and the two end-screen scripts go under the Screens node, while their
    // widgets go under the HUD or into popups. The links between the two sides are stored further
    // down.
    auto* match = b.AddScript<Game::MatchController>(ui.Node("MatchScreen", 0, 0, screens));
    auto* defeat = b.AddScript<Game::OnlineDefeatPopup>(ui.Node("OnlineDefeatScreen", 0, 0, screens));
    auto* win = b.AddScript<Game::OnlineWinPopup>(ui.Node("OnlineWinScreen", 0, 0, screens));
    TE::GameObject* matchHud = ui.Node("MatchHud", 0, 0, ui.root);
    auto* hudPanel = b.AddScript<Oxbel::UIPanel>(matchHud);
    auto* hud = b.AddScript<Game::MatchHud>(matchHud);
    auto* hudOnly = b.AddScript<Game::OnlineOnlyObject>(ui.Node("MatchHudSwitch", 0, 0, screens));
    // The scripts are tested together before the first of them is used. The comma first sets the
    // error text and then makes false the returned value, a form repeated in this function.
    if (match == nullptr || defeat == nullptr || win == nullptr || hudPanel == nullptr || hud == nullptr || hudOnly == nullptr)
        return ui.error = "an online script could not be added", false;
    // The switch sits under Screens and not on the match HUD it targets, so turning the HUD off
    // does not turn off the switch that has to bring it back.
    Collector::StoreReference(&hudOnly->target, matchHud);
    TE::GameObject* rows = ui.Node("Rows", 0, 0, matchHud);
    Collector::StoreReference(&hud->rowContainer, rows);
    Collector::StoreReference(&hud->secondsLabel, ui.Label(matchHud, "Seconds", "0", kMatchSeconds, 1));
    // The HUD and the match controller get a list each, not a shared one, so a panel must be added
    // to both. The lists have to exist before the loop below adds to them.
    Collector::StoreReference(&hud->panels, Tarnix::List<Game::MatchPlayerPanel*>::New());
    Collector::StoreReference(&match->panels, Tarnix::List<Game::MatchPlayerPanel*>::New());
    for (int i = 0; i < 2; ++i)
    {
        // Just the x and y of the entry are used, to place the player's node. The picture, flag,
        // count and bubble inside are placed relative to that node, so moving the entry moves the
        // whole panel.
        const UiBox& at = kMatchPanels[i];
        TE::GameObject* object = ui.Node(i == 0 ? "FirstPlayer" : "SecondPlayer", at.x, at.y, rows);
        auto* panel = b.AddScript<Game::MatchPlayerPanel>(object);
        if (panel == nullptr)
            return ui.error = "a match panel could not be added", false;
        Collector::StoreReference(&panel->avatar, ui.Picture(object, "Avatar", {-60, 0, 24, 24}, 1));
        Collector::StoreReference(&panel->flag, ui.Picture(object, "Flag", {-36, 0, 18, 12}, 1));
        Collector::StoreReference(&panel->monstersLabel, ui.Label(object, "Monsters", "", {10, 0, 60, 20}, 1));
        Oxbel::UISprite* bubble = ui.Sprite(object, "Bubble", GameArt::kUiPanel, {0, -34, 150, 28}, 2);
        // The bubble's object is needed at once as the parent of its text, so a failed sprite has
        // to stop here.
        if (bubble == nullptr)
            return false;
        Collector::StoreReference(&panel->bubble, bubble->GetGameObject());
        Collector::StoreReference(&panel->bubbleLabel, ui.Label(bubble->GetGameObject(), "Text", "", {0, 0, 140, 20}, 3));
        // The bubble starts hidden together with its text, which is its child. The panel keeps
        // references to both, so its script can fill and show them later.
        bubble->GetGameObject()->SetActive(false);
        // The same panel goes into both lists in the same order, so index 0 is FirstPlayer and
        // index 1 is SecondPlayer for the HUD and the controller alike.
        hud->panels->Add(panel);
        match->panels->Add(panel);
    }
    // Both player panels hang under this node, so hiding it hides the pair in one step, while the
    // seconds label beside it stays active. The HUD script can reach the node through
    // rowContainer.
    rows->SetActive(false);

    // Quick messages: the toggle opens the panel of phrases, which closes itself.
    TE::GameObject* quickObject = ui.Node("QuickChat", 0, 0, matchHud);
    // The script is on the outer QuickChat object and the window is its child Phrases. Hiding
    // Phrases therefore leaves the script's object active.
    auto* quick = b.AddScript<Game::QuickChatPanel>(quickObject);
    // No owner or method is given for the click. The QuickChatToggle added to the same object
    // below takes that part, and the Close button is made the same way.
    TE::GameObject* open = ui.Button(matchHud, "QuickChatOpen", "Say", nullptr, kQuickOpen, 1, nullptr, nullptr);
    if (quick == nullptr || open == nullptr)
        return false;
    auto* openToggle = b.AddScript<Game::QuickChatToggle>(open);
    TE::GameObject* phrases = ui.Node("Phrases", 0, 0, quickObject);
    // Depth 4 is above the open button and its countdown (1 and 2) and the players' bubbles and
    // their texts (2 and 3). The close button and the phrases use 5 to stand on this face.
    Oxbel::UISprite* face = ui.Sprite(phrases, "Face", GameArt::kUiPanel, {0, 0, kWindowWidth, 330}, 4);
    TE::GameObject* close = ui.Button(phrases, "Close", "Close", nullptr, {0, -145, kButtonWidth, 28}, 5, nullptr, nullptr);
    if (openToggle == nullptr || face == nullptr || close == nullptr)
        return false;
    auto* closeToggle = b.AddScript<Game::QuickChatToggle>(close);
    if (closeToggle == nullptr)
        return false;
    // Both buttons carry the same toggle script, and this flag is what tells the closing one from
    // the opening one, whose flag keeps its default.
    closeToggle->closes = true;
    if (!ui.PressTint(open) || !ui.PressTint(close))
        return false;
    for (int i = 0; i < Game::QuickChatPanel::kPhraseCount; ++i)
    {
        // Two columns, filled row by row: i / 2 is a whole-number division, so each pair shares a
        // y. Phrase 0 is at (-72, 130), phrase 1 at (72, 130), phrase 2 at (-72, 94), and phrase
        // 13 at (72, -86), above the close button at -145. Columns 144 apart with boxes 136 wide
        // leave a gap of 8; rows 36 apart with a height of 30 leave 6.
        const UiBox box = {i % 2 == 0 ? -72.0f : 72.0f, 130.0f - float(i / 2) * 36.0f, 136, 30};
        // The caption is read with the same i that becomes the button's index below, so the text
        // shown and the number stored stay in step. kQuickPhrases must hold at least kPhraseCount
        // entries.
        TE::GameObject* phrase = ui.Button(phrases, ("Phrase" + std::to_string(i)).c_str(), GameNames::kQuickPhrases[i], nullptr, box, 5, nullptr, nullptr);
        // A failed button gives a null script here, so the single test that follows covers both
        // failures.
        auto* button = phrase != nullptr ? b.AddScript<Game::QuickChatButton>(phrase) : nullptr;
        if (button == nullptr)
            return ui.error = "a quick message could not be added", false;
        button->index = i;
        if (!ui.PressTint(phrase))
            return false;
    }
    Collector::StoreReference(&quick->panel, phrases);
    // The countdown hangs under the open button, not inside the phrases, so it can be seen while
    // the panel is closed.
    Collector::StoreReference(&quick->countdownLabel, ui.Label(open, "Countdown", "", {0, -26, 40, 20}, 2));
    phrases->SetActive(false);

    // The sticker picker: its grid fills from the chat panel's stickers where there is one.
    TE::GameObject* pickerObject = ui.Node("StickerPicker", 0, 0, matchHud);
    auto* picker = b.AddScript<Game::StickerPicker>(pickerObject);
    TE::GameObject* pickerPanel = ui.Node("Panel", 0, 0, pickerObject);
    // Without the picker script no grid is made, so testing the grid alone also covers the picker,
    // which is dereferenced further down.
    auto* pickerGrid = picker != nullptr ? b.AddScript<Oxbel::UIGrid>(ui.Node("Grid", 0, 0, pickerPanel)) : nullptr;
    if (pickerGrid == nullptr)
        return false;
    // The grid is left empty here. The picker is given one cell prefab to go with it, not
    // ready-made cells.
    TE::GameObject* pickerCell = GameOnline::StickerCellPrefab(ui);
    if (pickerCell == nullptr)
        return false;
    Collector::StoreReference(&picker->panel, pickerPanel);
    Collector::StoreReference(&picker->grid, pickerGrid);
    Collector::StoreReference(&picker->cellPrefab, pickerCell);
    pickerPanel->SetActive(false);

    // The match's end screens: a title, the points or the reward, both players, leave.
    struct End
    {
        // An entry holds the addresses of the script's fields, not their values, so one loop can
        // fill the links of two unrelated script classes. The owner is the script whose Leave
        // method the button calls.
        const char* name;
        const char* title;
        int depth;
        Oxbel::UILabel** label;
        Tarnix::List<Game::RoomPlayerRow*>** rows;
        Game::PopupPanel** popup;
        TE::MonoBehaviour* owner;
    };
    // The two screens differ in what their label stands for: pointsLabel for a defeat, rewardLabel
    // for a win. The loop names the label's node Points in both cases. Depths 16 and 17 continue
    // the numbering of the popups made in WriteUi, which ends at 15.
    const End ends[] = {
        {"OnlineDefeatPopup", "Defeat", 16, &defeat->pointsLabel, &defeat->playerRows, &defeat->popup, defeat},
        {"OnlineWinPopup", "Victory", 17, &win->rewardLabel, &win->playerRows, &win->popup, win},
    };
    for (const End& end : ends)
    {
        // The holder is tested first, and the order of the tests matters: the label and the button
        // are made in popup.window, which is reached only when the popup exists.
        UiWriter::Popup popup = ui.AddPopup(end.name, end.depth, false, kWindowHeight);
        if (popup.holder == nullptr || ui.Label(popup.window, "Title", end.title, {0, 120, 200, 20}, 2) == nullptr ||
            ui.Button(popup.window, "Leave", "Leave", nullptr, kEndRight, 2, end.owner, "Leave") == nullptr)
            return false;
        Collector::StoreReference(end.label, ui.Label(popup.window, "Points", "", kEndScore, 2));
        // This puts a new list into the script's own field. The Add in the loop below reads the
        // field again through the pointer, so the list must be stored before the first row is
        // made.
        Collector::StoreReference(end.rows, Tarnix::List<Game::RoomPlayerRow*>::New());
        for (int i = 0; i < 2; ++i)
        {
            // The first player's row is at y 10 and the second's at 10 - 40 = -30, both under the
            // title at 120.
            TE::GameObject* object = ui.Node(i == 0 ? "FirstPlayer" : "SecondPlayer", 0, 10.0f - float(i) * 40.0f, popup.window);
            auto* row = b.AddScript<Game::RoomPlayerRow>(object);
            if (row == nullptr)
                return false;
            Collector::StoreReference(&row->avatar, ui.Picture(object, "Avatar", {-110, 0, 24, 24}, 2));
            Collector::StoreReference(&row->flag, ui.Picture(object, "Flag", {-84, 0, 18, 12}, 2));
            Collector::StoreReference(&row->nameLabel, ui.Label(object, "Name", "", {-10, 0, 110, 20}, 2));
            Collector::StoreReference(&row->resultLabel, ui.Label(object, "Result", "", {90, 0, 80, 20}, 2));
            (*end.rows)->Add(row);
        }
        Collector::StoreReference(end.popup, popup.panel);
    }
    return true;
}

} // namespace

// The camera is dereferenced without a test and the capsule input becomes the target of the
// control events, so both must exist before this call.
bool WriteUi(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, Made& made, TE::Camera* mainCamera,
             Game::CapsuleInput* capsuleInput, std::string& error)
{
    UiWriter ui(builder, error);
    // The labels and sprites below draw on these assets, so they come before the first widget.
    // What is put into made has to live until the data is written, and the caller destroys it
    // afterwards.
    if (!ui.Assets(writer, assetFile, made))
        return false;
    // Clears the UI layer's bit and keeps the others, so the main camera does not draw the
    // interface a second time beside the UI camera. As an example, layer number 3 would turn the
    // mask 15 (binary 1111) into 7 (0111).
    mainCamera->SetCullingMask(mainCamera->GetCullingMask() & ~(1 << GameNames::kLayerUI));

    // This has to come before the first use of ui.root, which is the parent of the nodes that
    // follow.
    if (!ui.CameraAndRoot(kUiRootX))
        return false;

    // The screens' scripts, each on an object of its own that stays active.
    TE::GameObject* screens = ui.Node("Screens", 0, 0, ui.root);
    auto* pause = builder.AddScript<Game::PausePopup>(ui.Node("PauseScreen", 0, 0, screens));
    auto* settings = builder.AddScript<Game::GameSettingsPopup>(ui.Node("SettingsScreen", 0, 0, screens));
    auto* gameOver = builder.AddScript<Game::GameOverPopup>(ui.Node("GameOverScreen", 0, 0, screens));
    auto* cleared = builder.AddScript<Game::LevelClearedScreen>(ui.Node("LevelClearedScreen", 0, 0, screens));
    auto* message = builder.AddScript<Game::MessagePopup>(ui.Node("MessageScreen", 0, 0, screens));
    auto* store = builder.AddScript<Game::StoreLinkPopup>(ui.Node("StoreLinkScreen", 0, 0, screens));
    // Four scripts without a window of their own share this one object.
    TE::GameObject* small = ui.Node("ScreenScripts", 0, 0, screens);
    auto* quit = builder.AddScript<Game::QuitHandler>(small);
    auto* rating = builder.AddScript<Game::StoreRatingTrigger>(small);
    auto* reset = builder.AddScript<Game::BoardSceneReset>(small);
    auto* offline = builder.AddScript<Game::OfflineOnlyActivator>(small);
    if (pause == nullptr || settings == nullptr || gameOver == nullptr || cleared == nullptr || message == nullptr || store == nullptr || quit == nullptr ||
        rating == nullptr || reset == nullptr || offline == nullptr)
    {
        error = "a screen's script could not be added";
        return false;
    }

    // The HUD: shown outside online play.
    TE::GameObject* hud = ui.Node("Hud", 0, 0, ui.root);
    auto* hudPanel = builder.AddScript<Oxbel::UIPanel>(hud);
    // The counter is on the HUD object itself, so it is active only while the HUD is.
    auto* counter = builder.AddScript<Game::MonsterCounter>(hud);
    Oxbel::UILabel* level = ui.Label(hud, "Level", "", kHudLevel, 1);
    Oxbel::UILabel* monsters = ui.Label(hud, "Monsters", "", kHudMonsters, 1);
    // The monsters left beside a monster's face, so the count is not a bare number.
    Oxbel::UISprite* monsterIcon = ui.Sprite(hud, "MonsterIcon", GameArt::kUiIconMonster, kHudMonsterIcon, 1);
    Oxbel::UILabel* levelCaption = ui.Label(hud, "LevelCaption", "Level", kHudLevelCaption, 1);
    // Click handlers are given as a script and a method name in text. The compiler does not check
    // the name, so renaming a method means changing its text here too. The Settings button calls
    // the counter's OnPauseClicked, while the Pause button opens the pause popup directly.
    if (hudPanel == nullptr || counter == nullptr || level == nullptr || monsters == nullptr || monsterIcon == nullptr || levelCaption == nullptr ||
        ui.Button(hud, "Settings", nullptr, GameArt::kUiIconSettings, kHudSettings, 1, counter, "OnPauseClicked") == nullptr ||
        ui.Button(hud, "Pause", nullptr, GameArt::kUiIconPause, kHudPause, 1, pause, "Open") == nullptr)
    {
        error = "the HUD could not be made";
        return false;
    }
    Collector::StoreReference(&counter->levelLabel, level);
    Collector::StoreReference(&counter->monstersLabel, monsters);
    // The activator sits on ScreenScripts, outside the HUD it targets. The HUD is hidden just
    // below and could not run a script of its own to show itself again.
    Collector::StoreReference(&offline->target, hud);
    hud->SetActive(false);

    // The on-screen controls: press and release lists of event triggers.
    TE::GameObject* controls = ui.Node("Controls", 0, 0, ui.root);
    if (builder.AddScript<Oxbel::UIPanel>(controls) == nullptr)
        return false;
    struct Control
    {
        const char* name;
        const char* icon;
        const char* press;
        const char* release;
    };
    // The order must match kControls, which gives the position by the same index. Rotate has no
    // release method because a turn is asked for by the press alone.
    const Control kinds[] = {
        {"Left", GameArt::kUiArrowLeft, "LeftPress", "LeftRelease"},
        {"Down", GameArt::kUiArrowDown, "DownPress", "DownRelease"},
        {"Right", GameArt::kUiArrowRight, "RightPress", "RightRelease"},
        {"Rotate", GameArt::kUiIconRotate, "RotatePress", nullptr},
    };
    for (size_t i = 0; i < std::size(kinds); ++i)
    {
        // The button gets no click handler. The event trigger added to the same object reports
        // press and release separately, which lets a direction be held down.
        TE::GameObject* control = ui.Button(controls, kinds[i].name, nullptr, kinds[i].icon, kControls[i], 1, nullptr, nullptr);
        auto* trigger = control != nullptr ? builder.AddScript<Oxbel::UIEventTrigger>(control) : nullptr;
        if (trigger == nullptr)
        {
            error = "an on-screen control could not be made";
            return false;
        }
        trigger->onPress->Add(Oxbel::EventDelegate::New(capsuleInput, UiText(kinds[i].press)));
        // A null release name marks a control without one, so nothing is added to Rotate's release
        // list.
        if (kinds[i].release != nullptr)
            trigger->onRelease->Add(Oxbel::EventDelegate::New(capsuleInput, UiText(kinds[i].release)));
    }

    // Pause: resume, home, track.
    UiWriter::Popup pausePopup = ui.AddPopup("PausePopup", 10, false, 220);
    // The tests run from left to right and stop at the first failure, so the window is used only
    // after the holder is known to exist. The other popups here are built by the same pattern.
    if (pausePopup.holder == nullptr || ui.Label(pausePopup.window, "Title", "Paused", {0, 80, 200, 20}, 2) == nullptr ||
        ui.Button(pausePopup.window, "Resume", "Resume", nullptr, kPauseResume, 2, pause, "Resume") == nullptr ||
        ui.Button(pausePopup.window, "Home", "Home", nullptr, kPauseHome, 2, pause, "GoHome") == nullptr ||
        ui.Button(pausePopup.window, "Track", "Track", nullptr, kPauseTrack, 2, pause, "BackToTrack") == nullptr)
        return false;
    Collector::StoreReference(&pause->popup, pausePopup.panel);

    // The in-game settings: the two switches, resume and back to the track.
    UiWriter::Popup settingsPopup = ui.AddPopup("SettingsPopup", 11, false, 260);
    if (settingsPopup.holder == nullptr || ui.Label(settingsPopup.window, "Title", "Settings", {0, 100, 200, 20}, 2) == nullptr)
        return false;
    // Index 0 is music and index 1 is sound in the knobs, the captions, the handler names and
    // kSettingsSwitches. Changing the order in one of them would tie a switch to the wrong
    // setting.
    Oxbel::UISprite* knobs[2] = {};
    const char* switches[] = {"Music", "Sound"};
    const char* toggles[] = {"ToggleMusic", "ToggleSound"};
    for (int i = 0; i < 2; ++i)
    {
        const float y = kSettingsSwitches[i].y;
        if (ui.Label(settingsPopup.window, switches[i], switches[i], {-70, y, 100, 20}, 2) == nullptr)
            return false;
        // The track takes the tap; the knob slides on it between x 50 (on) and -46 (off).
        TE::GameObject* track = ui.Button(settingsPopup.window, (std::string(switches[i]) + "Switch").c_str(), nullptr, nullptr, kSettingsSwitches[i], 2,
                                          settings, toggles[i]);
        // The button was made without caption or icon. Its own sprite is fetched so that its
        // picture can be replaced by the track's below.
        Oxbel::UISprite* trackFace = track != nullptr ? track->GetComponent<Oxbel::UISprite>() : nullptr;
        if (trackFace == nullptr)
            return false;
        Collector::StoreReference(&trackFace->spriteName, UiText(GameArt::kUiTrack));
        // The knob is a child of the track, so its x is measured from the track. It starts in the
        // on position with the on picture, one depth above the track, and the settings script gets
        // it below to move it.
        knobs[i] = ui.Sprite(track, "Knob", GameNames::kKnobOnSprite, {Game::SettingsKnobs::kOnX, 0, 36, 36}, 3);
        if (knobs[i] == nullptr)
            return false;
    }
    if (ui.Button(settingsPopup.window, "Resume", "Resume", nullptr, kSettingsResume, 2, settings, "Resume") == nullptr ||
        ui.Button(settingsPopup.window, "Track", "Track", nullptr, kSettingsTrack, 2, settings, "BackToTrack") == nullptr)
        return false;
    Collector::StoreReference(&settings->popup, settingsPopup.panel);
    Collector::StoreReference(&settings->musicKnob, knobs[0]);
    Collector::StoreReference(&settings->soundKnob, knobs[1]);

    // Game over: score, seconds, the best row, the counting score and best, again and home.
    UiWriter::Popup overPopup = ui.AddPopup("GameOverPopup", 12, false, kWindowHeight);
    if (overPopup.holder == nullptr)
        return false;
    Oxbel::UILabel* overScore = ui.Label(overPopup.window, "Score", "", kEndScore, 2);
    Oxbel::UILabel* overTime = ui.Label(overPopup.window, "Time", "", kEndTime, 2);
    Game::ModeLeaderboardRow* best = ui.Row(overPopup.window, "BestRow", 0, 2);
    // The node groups the two counts at y -60. They stand at x -60 and 60, which is 120 apart, so
    // values 100 wide leave 20 between them.
    TE::GameObject* counts = ui.Node("Counts", 0, -60, overPopup.window);
    auto* scoreLabels = builder.AddScript<Game::ScoreLabels>(counts);
    auto* scoreCount = builder.AddScript<Game::CountUpLabel>(ui.Node("ScoreCount", -60, 0, counts));
    auto* bestCount = builder.AddScript<Game::CountUpLabel>(ui.Node("BestCount", 60, 0, counts));
    if (ui.Label(overPopup.window, "Title", "Game over", {0, 120, 200, 20}, 2) == nullptr || overScore == nullptr || overTime == nullptr || best == nullptr ||
        scoreLabels == nullptr || scoreCount == nullptr || bestCount == nullptr ||
        ui.Button(overPopup.window, "Again", "Again", nullptr, kEndLeft, 2, gameOver, "PlayAgain") == nullptr ||
        ui.Button(overPopup.window, "Home", "Home", nullptr, kEndRight, 2, gameOver, "GoHome") == nullptr)
        return false;
    const char* countCaptions[] = {"Score", "Best"};
    // Steps through the captions along with the loop below, so the loop's order, score then best,
    // must be the order of countCaptions.
    int captioned = 0;
    for (Game::CountUpLabel* count : {scoreCount, bestCount})
    {
        count->step = 10;
        Collector::StoreReference(&count->valueLabel, ui.Label(count->GetGameObject(), "Value", "0", {0, 0, 100, 20}, 2));
        // Each count under its caption.
        if (count->valueLabel == nullptr || ui.Label(count->GetGameObject(), "Caption", countCaptions[captioned++], {0, 22, 100, 20}, 2) == nullptr)
            return false;
    }
    // These fields take the counting scripts and not the text labels. Each counting script holds
    // its own text label in valueLabel.
    Collector::StoreReference(&scoreLabels->scoreLabel, scoreCount);
    Collector::StoreReference(&scoreLabels->bestLabel, bestCount);
    // The counts start when the window has grown in.
    auto* overScale = static_cast<Oxbel::UITweener*>(overPopup.panel->scaleTween);
    overScale->onFinished->Add(Oxbel::EventDelegate::New(scoreLabels, UiText("Refresh")));
    // The best row starts hidden, and the script gets a reference to it below so that it can be
    // filled and shown later.
    best->GetGameObject()->SetActive(false);
    Collector::StoreReference(&gameOver->popup, overPopup.panel);
    Collector::StoreReference(&gameOver->scoreLabel, overScore);
    Collector::StoreReference(&gameOver->timeLabel, overTime);
    Collector::StoreReference(&gameOver->bestRow, best);

    // Level cleared: score, seconds, the leader's row, next and home.
    UiWriter::Popup clearedPopup = ui.AddPopup("LevelClearedPopup", 13, true, kWindowHeight);
    if (clearedPopup.holder == nullptr)
        return false;
    // The score and time boxes and the two button places are the same constants as in the
    // game-over window, so changing one moves both windows. kEndScore and kEndRight also place
    // parts of the online end screens.
    Oxbel::UILabel* clearedScore = ui.Label(clearedPopup.window, "Score", "", kEndScore, 2);
    Oxbel::UILabel* clearedTime = ui.Label(clearedPopup.window, "Time", "", kEndTime, 2);
    Game::ModeLeaderboardRow* leader = ui.Row(clearedPopup.window, "LeaderRow", 0, 2);
    if (ui.Label(clearedPopup.window, "Title", "Level cleared", {0, 120, 200, 20}, 2) == nullptr || clearedScore == nullptr || clearedTime == nullptr ||
        leader == nullptr || ui.Button(clearedPopup.window, "Next", "Next", nullptr, kEndLeft, 2, cleared, "Next") == nullptr ||
        ui.Button(clearedPopup.window, "Home", "Home", nullptr, kEndRight, 2, cleared, "Home") == nullptr)
        return false;
    // Hidden until there is a leader to show, in the same way as the game-over window's best row.
    leader->GetGameObject()->SetActive(false);
    Collector::StoreReference(&cleared->popup, clearedPopup.panel);
    Collector::StoreReference(&cleared->scoreLabel, clearedScore);
    Collector::StoreReference(&cleared->timeLabel, clearedTime);
    Collector::StoreReference(&cleared->leaderRow, leader);

    // The message popup: title, message, yes and no laid out by a grid.
    if (!ui.AddMessagePopup(message, 14, 260))
        return false;

    // The store link: the store page or later.
    UiWriter::Popup storePopup = ui.AddPopup("StoreLinkPopup", 15, false, 200);
    if (storePopup.holder == nullptr || ui.Label(storePopup.window, "Text", "Enjoying the game?", {0, 50, 260, 20}, 2) == nullptr ||
        ui.Button(storePopup.window, "Store", "Rate it", nullptr, {-66, -40, kButtonWidth, kButtonHeight}, 2, store, "OpenStorePage") == nullptr ||
        ui.Button(storePopup.window, "Later", "Later", nullptr, {66, -40, kButtonWidth, kButtonHeight}, 2, store, "Later") == nullptr)
        return false;
    Collector::StoreReference(&store->popup, storePopup.panel);
    // The online parts come last because they need the root and the Screens node. Their result is
    // the result of the whole function.
    return WriteOnlineParts(ui, screens);
}
} // namespace GameBoard
