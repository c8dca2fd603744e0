/*
 * Adds the online menu to a game scene through the shared UI writer: the header, the sign-in
 * prompt and lobby, the room and match popups, the ranking, the statistics and the chat with its
 * drawn stickers. WriteOnlineMenu drives the build and stops at the first part that fails, without
 * undoing what was already added. Each part creates its objects, checks them, and then hands the
 * screen's script references to what it must fill, show or hide. The scripts mostly sit on nodes
 * of their own below the screens object, apart from the panels they switch. References are stored
 * through Collector::StoreReference, while plain values are assigned directly.
 */
#include "Tools/DataBuilder/Game/OnlineMenuScene.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>

namespace GameOnline
{
namespace TE = TrelmEngine;
using GameBoard::UiBox;
using GameBoard::Box;
using GameBoard::kCentre;
using GameBoard::kNotchInset;
using GameBoard::kSmall;
using GameBoard::UiText;
using GameBoard::UiWriter;
using Tarnix::Collector;

namespace
{
// The same width serves the chat's face, its collider, the clipped message area and a line's
// background, so lines fill the panel from side to side. The message area's height of 440 is a
// separate number in AddChat and does not follow kChatHeight.
constexpr int kChatWidth = 377;
constexpr int kChatHeight = 600;
// The message area's own panel takes this depth plus one, 9, so 9 is in use too. The popups here
// start at 20 and so stay above an open chat.
constexpr int kChatDepth = 8;
// The slide and the fade share this duration, so both end together.
constexpr float kChatSeconds = 0.3f;
constexpr TE::Color kOwnLine = {0.55f, 0.8f, 1, 1};

// Makes a node under the screens object and puts the script on it. A failure is written to
// ui.error with the node's name, and callers then only have to test for null. The node holds the
// script alone; the visible parts are made elsewhere, so hiding them leaves the script's object
// active.
template<class T>
T* Screen(UiWriter& ui, TE::GameObject* screens, const char* name)
{
    T* script = ui.b.AddScript<T>(ui.Node(name, 0, 0, screens));
    if (script == nullptr)
        ui.error = std::string("the script of ") + name + " could not be added";
    return script;
}

// A click on the object (which has its face and collider) calls the target's method; a script
// of the object's own named "OnClick" takes the kit's click message and needs no entry.
bool OnClick(UiWriter& ui, TE::GameObject* object, TE::MonoBehaviour* target, const char* method)
{
    // A null object gives false, so a caller can pass on the result of a failed step without
    // testing it first.
    auto* button = object != nullptr ? ui.b.AddScript<Oxbel::UIButton>(object) : nullptr;
    if (button == nullptr)
        return false;
    // The button tints the very object it sits on.
    Collector::StoreReference(&button->tweenTarget, object);
    // The entry holds a target and a method name and no argument. A handler that needs to know
    // which button was tapped therefore needs a method for each, as the stakes of the room popup
    // do.
    if (target != nullptr)
        button->onClick->Add(Oxbel::EventDelegate::New(target, UiText(method)));
    return true;
}

// A text field: its face, the label it edits and the collider that selects it.
Oxbel::UIInput* Field(UiWriter& ui, TE::GameObject* parent, const char* name, const char* hint, const UiBox& box, int depth, int32_t validation,
                      int32_t limit)
{
    // The face, the input script and the collider share one object, and only the label is a child.
    // Each step runs only if the one before it succeeded, so the single test on input covers the
    // face and the label too.
    Oxbel::UISprite* face = ui.Sprite(parent, name, GameArt::kUiTrack, box, depth);
    TE::GameObject* object = face != nullptr ? face->GetGameObject() : nullptr;
    // The label is 8 narrower than the face, which keeps the text off the edges: a field of 120
    // gets a label of 112. It is one depth higher so that it draws over the face.
    Oxbel::UILabel* label = object != nullptr ? ui.Label(object, "Text", hint, {0, 0, box.width - 8, box.height}, depth + 1) : nullptr;
    auto* input = label != nullptr ? ui.b.AddScript<Oxbel::UIInput>(object) : nullptr;
    if (input == nullptr || !ui.b.AddBoxCollider2D(object, float(box.width), float(box.height)))
        return nullptr;
    Collector::StoreReference(&input->label, label);
    input->validation = validation;
    input->characterLimit = limit;
    return input;
}

Oxbel::UISprite* Spinner(UiWriter& ui, TE::GameObject* parent, float y, int depth)
{
    // The indicator is returned active. Inside a popup it is hidden with the popup, while the room
    // list, which has no popup around it, switches it off itself. Null means that either the
    // sprite or its turning script could not be made.
    Oxbel::UISprite* waiting = ui.Sprite(parent, "Loading", GameArt::kUiIconRotate, Box(0, y, kSmall, kSmall), depth);
    return waiting != nullptr && ui.b.AddScript<Game::Spinner>(waiting->GetGameObject()) != nullptr ? waiting : nullptr;
}

Oxbel::UIGrid* VerticalGrid(UiWriter& ui, TE::GameObject* parent, const char* name, float y, float cellHeight)
{
    // Only the row height is set, since the cells stand in one column; the cell width keeps the
    // kit's default.
    auto* grid = ui.b.AddScript<Oxbel::UIGrid>(ui.Node(name, 0, y, parent));
    if (grid == nullptr)
        return nullptr;
    grid->arrangement = int32_t(Oxbel::UIGrid::Arrangement::Vertical);
    grid->cellHeight = cellHeight;
    return grid;
}

TE::GameObject* Prefab(UiWriter& ui, const char* name)
{
    // A prefab comes straight from the scene builder and not from ui.Node, so its UI layer has to
    // be set here.
    TE::GameObject* prefab = ui.b.AddPrefab(name);
    prefab->SetLayer(GameNames::kLayerUI);
    return prefab;
}

// --- the stickers -------------------------------------------------------------------------------

const int* g_Sticker = nullptr;

// The page painter takes a plain function of x and y, so the sticker's number reaches it through
// g_Sticker. That pointer is set only around the AddAtlasPage call in AddStickers; a call at any
// other time would read through null.
KitTexel StickerPageTexel(int x, int y)
{
    return StickerTexel(*g_Sticker, x, y);
}

// Paints one texture for each sticker, cuts a sprite from it and gives it to both the data file
// and the chat's list. Needs the chat script to exist already. On failure it returns false at
// once, and the stickers done before stay added.
bool AddStickers(UiWriter& ui, DataFolderWriter& writer, const char* assetFile, GameBoard::Made& made, Game::ChatPanel* chat)
{
    Collector::StoreReference(&chat->stickers, Tarnix::List<TE::Object*>::New(kStickers));
    // Numbers start at 1 and the list is filled in that order, so sticker 1 is the first entry.
    // The number goes into the texture's and the sprite's name as well as into the colour.
    for (int sticker = 1; sticker <= kStickers; ++sticker)
    {
        // Points at the loop variable, so it is valid only while the page is painted. It is
        // cleared straight after the call, before any return, so that no pointer to a dead
        // variable stays behind.
        g_Sticker = &sticker;
        const std::string name = GameNames::kStickerPrefix + std::to_string(sticker);
        Texture2D* texture = ui.b.AddAtlasPage(name.c_str(), kStickerSize, kStickerSize, &StickerPageTexel, ui.error);
        g_Sticker = nullptr;
        if (texture == nullptr)
            return false;
        SpriteDef def;
        // def.name borrows the characters of name, which lives to the end of this pass; def must
        // not be kept longer than that.
        def.name = name.c_str();
        // Each sticker has a texture to itself, so the rectangle takes in the whole page.
        def.rect = Rectf(0, 0, float(kStickerSize), float(kStickerSize));
        def.extrude = 0;
        ::Sprite* sprite = AddSprite(def, texture, &ui.error);
        if (sprite == nullptr)
            return false;
        made.objects.push_back(sprite);
        writer.Add(*sprite, assetFile);
        // The chat's list holds the sprite's script wrapper, while made and the writer get the
        // engine sprite itself. The casts lead from the wrapper to the element type of the list.
        chat->stickers->Add(static_cast<TE::Object*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(sprite))));
    }
    return true;
}

Oxbel::UITrelm2DSprite* StickerWidget(UiWriter& ui, TE::GameObject* parent, const UiBox& box, int depth)
{
    // Built by hand because the writer has helpers only for atlas sprites, labels and textures. No
    // sprite is set here: the row or the cell that owns the widget keeps a reference to it and
    // fills it later.
    auto* widget = ui.b.AddScript<Oxbel::UITrelm2DSprite>(ui.Node("Sticker", box.x, box.y, parent));
    if (widget == nullptr)
        return nullptr;
    // The shader is read at this moment, so ui.widgetShader must be set before the first sticker
    // widget is made.
    Collector::StoreReference(&widget->shader, ui.widgetShader);
    widget->width = box.width;
    widget->height = box.height;
    widget->depth = depth;
    widget->color = {1, 1, 1, 1};
    return widget;
}

// --- the lobby and its rooms --------------------------------------------------------------------

bool AddRoomList(UiWriter& ui, TE::GameObject* screens, TE::GameObject* lobby)
{
    // The script sits under screens, but its grid and loading indicator hang below the lobby, so
    // they appear and disappear with it.
    auto* list = Screen<Game::RoomListPopup>(ui, screens, "RoomListScreen");
    TE::GameObject* prefab = Prefab(ui, "RoomRow");
    Oxbel::UISprite* face = list != nullptr ? ui.Sprite(prefab, "Face", GameArt::kUiButton, Box(0, 0, 320, 40), 3) : nullptr;
    auto* row = face != nullptr ? ui.b.AddScript<Game::RoomListRow>(prefab) : nullptr;
    // The collider is on the prefab's root, next to the row script, and is as large as the face.
    // The row's method is called "OnClicked" and not "OnClick", so the kit's click message does
    // not reach it and the click list needs an entry.
    if (row == nullptr || !ui.b.AddBoxCollider2D(prefab, 320, 40) || !OnClick(ui, prefab, row, "OnClicked"))
        return false;
    Collector::StoreReference(&row->avatar, ui.Picture(prefab, "Avatar", Box(-140, 0, 24, 24), 4));
    Collector::StoreReference(&row->monstersLabel, ui.Label(prefab, "Monsters", "", Box(-30, 0, 150, 20), 4));
    Collector::StoreReference(&row->stakeLabel, ui.Label(prefab, "Stake", "", Box(100, 0, 100, 20), 4));
    // Rows are 40 high in cells of 46, which leaves 6 between them.
    Oxbel::UIGrid* grid = VerticalGrid(ui, lobby, "Rooms", 150, 46);
    Oxbel::UISprite* waiting = grid != nullptr ? Spinner(ui, lobby, 60, 3) : nullptr;
    if (waiting == nullptr)
        return false;
    Collector::StoreReference(&list->rowPrefab, prefab);
    Collector::StoreReference(&list->grid, grid);
    Collector::StoreReference(&list->loadingIndicator, waiting->GetGameObject());
    waiting->GetGameObject()->SetActive(false);
    return true;
}

// The room popup: the create form (the monsters' field, the three stakes with their marks,
// create) and, once the server made the room, the created panel with its code.
bool AddRoomPopup(UiWriter& ui, TE::GameObject* screens, Game::OnlineUsersPopup* users)
{
    // Three scripts share this one object: one for the popup as a whole, one for the create form
    // and one for the created panel. The form and the created panel occupy the same window.
    TE::GameObject* object = ui.Node("RoomScreen", 0, 0, screens);
    auto* room = ui.b.AddScript<Game::RoomPopup>(object);
    auto* create = ui.b.AddScript<Game::RoomCreatePopup>(object);
    auto* created = ui.b.AddScript<Game::RoomCreatedPanel>(object);
    UiWriter::Popup popup = ui.AddPopup("RoomPopup", 20, false, 380);
    if (room == nullptr || create == nullptr || created == nullptr || popup.holder == nullptr ||
        ui.Label(popup.window, "Title", "New room", Box(0, 160, 200, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&room->popup, popup.panel);
    TE::GameObject* createPanel = ui.Node("CreatePanel", 0, 0, popup.window);
    TE::GameObject* options = ui.Node("Options", 0, 0, createPanel);
    // Two characters are enough for the upper bound of 50. The bounds in the title are caption
    // text; the field itself is only told to take whole numbers of that length.
    Oxbel::UIInput* monsters = ui.Label(options, "MonstersTitle", "Monsters (5 to 50)", Box(0, 120, 220, 20), 2) != nullptr
                                   ? Field(ui, options, "Monsters", "10", Box(0, 85, 120, 32), 2, int32_t(Oxbel::UIInput::Validation::Integer), 2)
                                   : nullptr;
    if (monsters == nullptr || ui.Label(options, "StakeTitle", "Stake", Box(0, 45, 200, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&create->monstersInput, monsters);
    Collector::StoreReference(&create->stakeMarks, Tarnix::List<TE::GameObject*>::New(3));
    // One method for each stake, because a click entry carries no argument. The order must match
    // the loop's index, which also gives the caption and the mark's place in the list.
    const char* choose[] = {"ChooseStake0", "ChooseStake1", "ChooseStake2"};
    for (int stake = 0; stake < 3; ++stake)
    {
        const std::string name = "Stake" + std::to_string(stake);
        // The buttons stand at x -90, 0 and 90; with a width of 70 this leaves 20 between them.
        TE::GameObject* button = ui.Button(options, name.c_str(), std::to_string(stake).c_str(), nullptr, Box(-90.0f + 90.0f * stake, 10, 70, 32), 2, create,
                                           choose[stake]);
        Oxbel::UISprite* mark = button != nullptr ? ui.Sprite(button, "Mark", GameNames::kKnobOnSprite, Box(26, 0, 12, 12), 4) : nullptr;
        if (mark == nullptr)
            return false;
        // One mark is lit from the start, the one on stake 0. The others exist but are off, and
        // the list keeps them in stake order so that the script can find a mark by its stake.
        mark->GetGameObject()->SetActive(stake == 0);
        create->stakeMarks->Add(mark->GetGameObject());
    }
    // Create hangs on the create panel and not on the options, so it stays visible if only the
    // options are hidden.
    if (ui.Button(createPanel, "Create", "Create", nullptr, Box(0, -50), 2, create, "Create") == nullptr)
        return false;
    Collector::StoreReference(&create->createPanel, createPanel);
    Collector::StoreReference(&create->optionsPanel, options);

    TE::GameObject* createdPanel = ui.Node("CreatedPanel", 0, 0, popup.window);
    Oxbel::UILabel* code = ui.Label(createdPanel, "Code", "", Box(0, 60, 200, 20), 2);
    // Invite opens the players popup through its script, which is why that popup has to be built
    // before this one.
    if (code == nullptr || ui.Label(createdPanel, "Title", "Your room's code", Box(0, 100, 220, 20), 2) == nullptr ||
        ui.Button(createdPanel, "Invite", "Invite", nullptr, Box(-66, -50), 2, users, "Open") == nullptr ||
        ui.Button(createdPanel, "Minimize", "Wait", nullptr, Box(66, -50), 2, created, "Minimize") == nullptr)
        return false;
    Collector::StoreReference(&created->panel, createdPanel);
    Collector::StoreReference(&created->codeLabel, code);
    // The window starts with the create form showing; this panel takes its place once there is a
    // code to show.
    createdPanel->SetActive(false);
    // Close belongs to the window and not to either panel, so it is there in both states.
    return ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -150), 2, room, "CloseAndLeave") != nullptr;
}

bool AddWaitingBar(UiWriter& ui, TE::GameObject* screens, float bottom)
{
    // The script stays on its own node under screens while the bar is a child of the root.
    // Switching the bar off therefore does not switch off the script that has to bring it back.
    auto* waiting = Screen<Game::RoomWaitingBar>(ui, screens, "WaitingBarScreen");
    Oxbel::UISprite* bar = waiting != nullptr ? ui.Sprite(ui.root, "WaitingBar", GameArt::kUiPanel, Box(0, bottom, 340, 44), 5) : nullptr;
    TE::GameObject* object = bar != nullptr ? bar->GetGameObject() : nullptr;
    Oxbel::UILabel* code = object != nullptr ? ui.Label(object, "Code", "", Box(-40, 0, 200, 20), 6) : nullptr;
    // The details sit 50 above the bar's centre and are its children, so hiding the bar hides them
    // too.
    TE::GameObject* details = code != nullptr ? ui.Node("Details", 0, 50, object) : nullptr;
    if (details == nullptr || ui.Button(object, "Details", "Room", nullptr, Box(120, 0, 80, 32), 6, waiting, "ToggleDetails") == nullptr ||
        ui.Button(details, "Leave", "Leave room", nullptr, Box(0, 0, 160, 36), 6, waiting, "LeaveRoom") == nullptr)
        return false;
    Collector::StoreReference(&waiting->bar, object);
    Collector::StoreReference(&waiting->details, details);
    Collector::StoreReference(&waiting->codeLabel, code);
    // The details are switched off separately from the bar, so when the bar is shown it comes up
    // closed, with the leave button out of sight until the details are opened.
    details->SetActive(false);
    object->SetActive(false);
    return true;
}

bool AddSearchPopup(UiWriter& ui, TE::GameObject* screens)
{
    // The indicator is left active, because this popup has only one state and is itself hidden
    // until opened. Its depth of 21 puts it over the room popup at 20.
    auto* search = Screen<Game::RoomSearchPopup>(ui, screens, "SearchScreen");
    UiWriter::Popup popup = ui.AddPopup("SearchPopup", 21, false, 200);
    if (search == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Joining the room", Box(0, 50, 240, 20), 2) == nullptr ||
        Spinner(ui, popup.window, 0, 3) == nullptr || ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -60), 2, search, "ClosePopup") == nullptr)
        return false;
    Collector::StoreReference(&search->popup, popup.panel);
    return true;
}

bool AddOnlinePlayPopup(UiWriter& ui, TE::GameObject* screens)
{
    auto* play = Screen<Game::OnlinePlayPopup>(ui, screens, "OnlinePlayScreen");
    UiWriter::Popup popup = ui.AddPopup("OnlinePlayPopup", 22, false, 340);
    if (play == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Play online", Box(0, 140, 200, 20), 2) == nullptr)
        return false;
    // The popup has two states in one window: choosing a way to play, and searching. Each has its
    // node, so the script can change state by switching two objects.
    TE::GameObject* choice = ui.Node("Choice", 0, 0, popup.window);
    TE::GameObject* searching = ui.Node("Searching", 0, 0, popup.window);
    // The code field is made only after the quick match button and the title, so a null here
    // stands for a failure of any of the three. Six characters match the hint's six digits.
    Oxbel::UIInput* code = ui.Button(choice, "QuickMatch", "Quick match", nullptr, Box(0, 90, 180, 36), 2, play, "QuickMatch") != nullptr &&
                                   ui.Label(choice, "CodeTitle", "Or a room's code", Box(0, 40, 220, 20), 2) != nullptr
                               ? Field(ui, choice, "Code", "000000", Box(0, 5, 140, 32), 2, int32_t(Oxbel::UIInput::Validation::Integer), 6)
                               : nullptr;
    if (code == nullptr || ui.Button(choice, "Join", "Join", nullptr, Box(0, -45), 2, play, "JoinByCode") == nullptr ||
        ui.Label(searching, "Text", "Looking for a player", Box(0, 50, 240, 20), 2) == nullptr || Spinner(ui, searching, 0, 3) == nullptr ||
        ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -130), 2, play, "CloseAndLeave") == nullptr)
        return false;
    Collector::StoreReference(&play->popup, popup.panel);
    Collector::StoreReference(&play->choicePanel, choice);
    Collector::StoreReference(&play->searchingPanel, searching);
    Collector::StoreReference(&play->codeInput, code);
    // The popup starts on the choice; the search text and indicator stay off until a search runs.
    searching->SetActive(false);
    return true;
}

// --- the ranking and the statistics -------------------------------------------------------------

Game::OnlineLeaderboardRow* RankingRow(UiWriter& ui, TE::GameObject* object, int depth)
{
    // Lays out one row on an object given by the caller, so the list's prefab and the player's own
    // row share the same columns and line up.
    auto* row = ui.b.AddScript<Game::OnlineLeaderboardRow>(object);
    if (row == nullptr)
        return nullptr;
    Collector::StoreReference(&row->rankLabel, ui.Label(object, "Rank", "", Box(-130, 0, 24, 20), depth));
    Collector::StoreReference(&row->avatar, ui.Picture(object, "Avatar", Box(-104, 0, 24, 24), depth));
    Collector::StoreReference(&row->flag, ui.Picture(object, "Flag", Box(-80, 0, 18, 12), depth));
    Collector::StoreReference(&row->nameLabel, ui.Label(object, "Name", "", Box(-25, 0, 80, 20), depth));
    Collector::StoreReference(&row->winsLabel, ui.Label(object, "Wins", "", Box(40, 0, 44, 20), depth));
    Collector::StoreReference(&row->lossesLabel, ui.Label(object, "Losses", "", Box(85, 0, 44, 20), depth));
    Collector::StoreReference(&row->pointsLabel, ui.Label(object, "Points", "", Box(128, 0, 40, 20), depth));
    return row;
}

bool AddRanking(UiWriter& ui, TE::GameObject* screens)
{
    auto* board = Screen<Game::OnlineLeaderboardPopup>(ui, screens, "OnlineRankingScreen");
    UiWriter::Popup popup = ui.AddPopup("OnlineRankingPopup", 23, true, 420);
    if (board == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Online ranking", Box(0, 185, 200, 20), 2) == nullptr)
        return false;
    TE::GameObject* prefab = Prefab(ui, "OnlineRankingRow");
    // Both uses of RankingRow are in this chain: the prefab at depth 3, then the fixed row of the
    // player at depth 2. Only the prefab is meant to be copied into the grid.
    Oxbel::UIGrid* grid = RankingRow(ui, prefab, 3) != nullptr ? VerticalGrid(ui, popup.window, "Rows", 100, 40) : nullptr;
    Game::OnlineLeaderboardRow* own = grid != nullptr ? RankingRow(ui, ui.Node("OwnRow", 0, 150, popup.window), 2) : nullptr;
    // The login button takes the same place as the own row, at y 150, so the two must not be shown
    // together.
    TE::GameObject* login = own != nullptr ? ui.Button(popup.window, "Login", "Log in", nullptr, Box(0, 150), 2, board, "LoginClicked") : nullptr;
    Oxbel::UISprite* waiting = login != nullptr ? Spinner(ui, popup.window, 0, 3) : nullptr;
    if (waiting == nullptr || ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -180), 2, board, "Close") == nullptr)
        return false;
    // The login prompt is the one that starts visible; the script has both references and can swap
    // them.
    own->GetGameObject()->SetActive(false);
    Collector::StoreReference(&board->popup, popup.panel);
    Collector::StoreReference(&board->rowPrefab, prefab);
    Collector::StoreReference(&board->grid, grid);
    Collector::StoreReference(&board->ownRow, own);
    Collector::StoreReference(&board->loginPrompt, login);
    Collector::StoreReference(&board->loadingIndicator, waiting->GetGameObject());
    return true;
}

bool AddStats(UiWriter& ui, TE::GameObject* screens)
{
    auto* stats = Screen<Game::OnlineStatsPopup>(ui, screens, "OnlineStatsScreen");
    UiWriter::Popup popup = ui.AddPopup("OnlineStatsPopup", 24, false, 300);
    if (stats == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Online statistics", Box(0, 120, 220, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&stats->popup, popup.panel);
    // The five values stand 30 apart, from 80 down to -40. They start empty, and the script writes
    // whole lines into them through these references.
    Collector::StoreReference(&stats->winsLabel, ui.Label(popup.window, "Wins", "", Box(0, 80, 200, 20), 2));
    Collector::StoreReference(&stats->lossesLabel, ui.Label(popup.window, "Losses", "", Box(0, 50, 200, 20), 2));
    Collector::StoreReference(&stats->winRateLabel, ui.Label(popup.window, "WinRate", "", Box(0, 20, 200, 20), 2));
    Collector::StoreReference(&stats->matchPointsLabel, ui.Label(popup.window, "MatchPoints", "", Box(0, -10, 200, 20), 2));
    Collector::StoreReference(&stats->pointsLabel, ui.Label(popup.window, "Points", "", Box(0, -40, 200, 20), 2));
    return ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -110), 2, stats, "Close") != nullptr;
}

// --- the chat -----------------------------------------------------------------------------------

// A chat line: its background (sized by the line's kind), the sender, the text, sticker and
// notice groups, the sender's picture and flag.
TE::GameObject* ChatLinePrefab(UiWriter& ui)
{
    // One prefab serves every kind of line: the three groups are built on top of each other and
    // the row script holds a reference to each.
    TE::GameObject* prefab = Prefab(ui, "ChatLine");
    auto* row = ui.b.AddScript<Game::ChatLineRow>(prefab);
    // Each part is made only if the one before it exists, so the test on stickerSprite below
    // covers the whole chain back to the row script.
    Oxbel::UISprite* background = row != nullptr ? ui.Sprite(prefab, "Background", GameArt::kUiTrack, Box(0, 0, kChatWidth, 69), 3) : nullptr;
    Oxbel::UISprite* tinted = background != nullptr ? ui.Sprite(prefab, "Edge", GameArt::kUiButton, Box(-184, 0, 6, 40), 4) : nullptr;
    TE::GameObject* text = tinted != nullptr ? ui.Node("Text", 0, 0, prefab) : nullptr;
    TE::GameObject* sticker = text != nullptr ? ui.Node("StickerLine", 0, 0, prefab) : nullptr;
    TE::GameObject* notice = sticker != nullptr ? ui.Node("Notice", 0, 0, prefab) : nullptr;
    Oxbel::UILabel* textLabel = notice != nullptr ? ui.Label(text, "Label", "", Box(30, -8, 300, 20), 4) : nullptr;
    Oxbel::UITrelm2DSprite* stickerSprite = textLabel != nullptr ? StickerWidget(ui, sticker, Box(0, -8, 48, 48), 4) : nullptr;
    if (stickerSprite == nullptr || ui.Label(notice, "Label", "joined the chat", Box(30, -8, 300, 20), 4) == nullptr)
        return nullptr;
    // A text line wraps: its label grows with its lines and the background with it.
    textLabel->maxLineCount = 0;
    textLabel->overflowMethod = int32_t(Oxbel::UILabel::Overflow::ResizeHeight);
    Collector::StoreReference(&row->background, static_cast<Oxbel::UIWidget*>(background));
    Collector::StoreReference(&row->tinted, static_cast<Oxbel::UIWidget*>(tinted));
    row->ownColor = kOwnLine;
    Collector::StoreReference(&row->senderLabel, ui.Label(prefab, "Sender", "", Box(-30, 18, 220, 20), 4));
    Collector::StoreReference(&row->textGroup, text);
    Collector::StoreReference(&row->textLabel, textLabel);
    Collector::StoreReference(&row->stickerGroup, sticker);
    Collector::StoreReference(&row->stickerSprite, stickerSprite);
    Collector::StoreReference(&row->noticeGroup, notice);
    Collector::StoreReference(&row->picture, ui.Picture(prefab, "Avatar", Box(-160, 10, 24, 24), 4));
    Collector::StoreReference(&row->flag, ui.Picture(prefab, "Flag", Box(-160, -14, 18, 12), 4));
    // With all three groups off, a fresh line shows none of them until its kind is known.
    text->SetActive(false);
    sticker->SetActive(false);
    notice->SetActive(false);
    return prefab;
}

bool AddStickerPicker(UiWriter& ui, TE::GameObject* screens, TE::GameObject* parent)
{
    // The cell prefab is made before the panel, so a failure there leaves no empty picker in the
    // chat.
    auto* picker = Screen<Game::StickerPicker>(ui, screens, "StickerPickerScreen");
    TE::GameObject* cell = picker != nullptr ? StickerCellPrefab(ui) : nullptr;
    if (cell == nullptr)
        return false;
    Oxbel::UISprite* face = ui.Sprite(parent, "StickerPicker", GameArt::kUiPanel, Box(0, -150, 300, 140), 6);
    // The grid starts at x -105 so that four columns of 70 come out centred: -105, -35, 35 and
    // 105. Two rows, at y 35 and -35, fill the panel's height of 140; more than eight cells would
    // run out of it.
    auto* grid = face != nullptr ? ui.b.AddScript<Oxbel::UIGrid>(ui.Node("Grid", -105, 35, face->GetGameObject())) : nullptr;
    if (grid == nullptr)
        return false;
    grid->cellWidth = 70;
    grid->cellHeight = 70;
    grid->maxPerLine = 4;
    Collector::StoreReference(&picker->panel, face->GetGameObject());
    Collector::StoreReference(&picker->grid, grid);
    Collector::StoreReference(&picker->cellPrefab, cell);
    face->GetGameObject()->SetActive(false);
    return true;
}

// The chat panel slides in from the left over its own panel: the message table in a clipped
// scroll view, the input area (field, send with its icon, stickers), the login prompt, close.
bool AddChat(UiWriter& ui, DataFolderWriter& writer, const char* assetFile, GameBoard::Made& made, TE::GameObject* screens, float top)
{
    // The slider carries the panel and both tweens and is the object the whole chat is switched
    // by. The script is on a node outside it, so it can still open the chat while the slider is
    // inactive.
    auto* chat = Screen<Game::ChatPanel>(ui, screens, "ChatScreen");
    TE::GameObject* slider = chat != nullptr ? ui.Node("ChatPanel", 0, 0, ui.root) : nullptr;
    auto* panel = slider != nullptr ? ui.b.AddScript<Oxbel::UIPanel>(slider) : nullptr;
    auto* slide = panel != nullptr ? ui.b.AddScript<Oxbel::TweenPosition>(slider) : nullptr;
    auto* fade = slide != nullptr ? ui.b.AddScript<Oxbel::TweenAlpha>(slider) : nullptr;
    Oxbel::UISprite* face = fade != nullptr ? ui.Sprite(slider, "Face", GameArt::kUiPanel, Box(0, 0, kChatWidth, kChatHeight), 0) : nullptr;
    // The collider covers the whole face, so a tap between the widgets still lands on the chat.
    // The stickers come last because they are stored in the chat script's list.
    if (face == nullptr || !ui.b.AddBoxCollider2D(face->GetGameObject(), float(kChatWidth), float(kChatHeight)) ||
        !AddStickers(ui, writer, assetFile, made, chat))
        return false;
    panel->depth = kChatDepth;
    // The start lies one full design width to the left, and the end is the centre of the screen.
    slide->from = TE::Vector3{-float(GameBoard::kUiWidth), 0, 0};
    slide->to = TE::Vector3{0, 0, 0};
    slide->duration = kChatSeconds;
    // The tweens are built disabled so that they do not run on their own; the chat script gets
    // both and starts them.
    slide->SetEnabled(false);
    fade->from = 0;
    fade->to = 1;
    fade->duration = kChatSeconds;
    fade->SetEnabled(false);
    // The panel is put at the slide's start now, so it does not show at the centre before the
    // first slide.
    slider->GetTransform()->SetLocalPosition(slide->from);
    Collector::StoreReference(&chat->slideTween, static_cast<Oxbel::UITweener*>(slide));
    Collector::StoreReference(&chat->fadeTween, static_cast<Oxbel::UITweener*>(fade));

    // Messages, input, login and picker hang below this node, while the face and Close hang on the
    // slider. Hiding the content thus still leaves a panel that can be closed.
    TE::GameObject* content = ui.Node("Online", 0, 0, slider);
    TE::GameObject* view = ui.Node("Messages", 0, 40, content);
    auto* clip = ui.b.AddScript<Oxbel::UIPanel>(view);
    auto* scroll = clip != nullptr ? ui.b.AddScript<Oxbel::UIScrollView>(view) : nullptr;
    Oxbel::UIGrid* table = scroll != nullptr ? VerticalGrid(ui, view, "Table", 200, 74) : nullptr;
    TE::GameObject* line = table != nullptr ? ChatLinePrefab(ui) : nullptr;
    if (line == nullptr)
        return false;
    clip->depth = kChatDepth + 1;
    clip->clipping = int32_t(Oxbel::UIPanel::ClipMode::SoftEdges);
    // The area is 440 high about the view's centre at y 40, so it runs from 260 down to -180. The
    // input field at -230 reaches up to -212, which leaves 32 between the two; move them together.
    clip->baseClipRegion = {0, 0, float(kChatWidth), 440};
    clip->clipSoftness = {4, 4};
    scroll->axes = int32_t(Oxbel::UIScrollView::ScrollAxes::Vertical);
    scroll->legacyAxisScale = {0, 0, 0};
    Collector::StoreReference(&chat->messageTable, table);
    Collector::StoreReference(&chat->messageRowPrefab, line);

    TE::GameObject* input = ui.Node("Input", 0, -230, content);
    Oxbel::UIInput* field = Field(ui, input, "Field", "Say something", Box(-50, 0, 240, 36), 2, int32_t(Oxbel::UIInput::Validation::None), 120);
    TE::GameObject* send = field != nullptr ? ui.Button(input, "Send", "Send", nullptr, Box(120, 0, 70, 36), 2, chat, "SendMessage") : nullptr;
    // The icon is a child of the input area and not of the button, so hiding or dimming Send does
    // not touch it. The chat script therefore gets a reference of its own for it.
    Oxbel::UISprite* icon = send != nullptr ? ui.Sprite(input, "SendIcon", GameArt::kUiArrowRight, Box(165, 0, 16, 16), 3) : nullptr;
    TE::GameObject* stickers = icon != nullptr ? ui.Button(input, "Stickers", ":)", nullptr, Box(-150, -44, 60, 32), 2, chat, "OpenStickers") : nullptr;
    // The login button stands where the input area is, at y -230, so only one of them may be
    // visible at a time.
    TE::GameObject* login = stickers != nullptr ? ui.Button(content, "Login", "Log in to chat", nullptr, Box(0, -230, 200, 36), 2, chat, "LoginClicked")
                                                : nullptr;
    // Close is placed from the top of the usable screen, so it moves down on a notched one: with
    // top at 360 it is at y 270. The rest of the chat stays where it is.
    if (login == nullptr || !AddStickerPicker(ui, screens, content) ||
        ui.Button(slider, "Close", "Close", nullptr, Box(130, top - 90, 90, 32), 2, chat, "CloseClicked") == nullptr)
        return false;
    Collector::StoreReference(&chat->messageInput, field);
    Collector::StoreReference(&chat->sendButton, send);
    Collector::StoreReference(&chat->sendIcon, icon->GetGameObject());
    Collector::StoreReference(&chat->inputArea, input);
    Collector::StoreReference(&chat->loginPrompt, login);
    Collector::StoreReference(&chat->onlineContent, content);
    // The chat starts as for a player who is not logged in: the login prompt shows and the input
    // is off.
    input->SetActive(false);
    slider->SetActive(false);
    return true;
}

// Returns the script and not just success, because the room popup's Invite button must name it as
// its target.
Game::OnlineUsersPopup* UsersPopup(UiWriter& ui, TE::GameObject* screens)
{
    auto* users = Screen<Game::OnlineUsersPopup>(ui, screens, "OnlineUsersScreen");
    UiWriter::Popup popup = ui.AddPopup("OnlineUsersPopup", 25, true, 420);
    if (users == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Players online", Box(0, 185, 200, 20), 2) == nullptr)
        return nullptr;
    TE::GameObject* prefab = Prefab(ui, "InviteRow");
    auto* row = ui.b.AddScript<Game::InviteRow>(prefab);
    // The button's target is the row script on the same prefab, so the click goes to the row that
    // was tapped and not to the popup.
    TE::GameObject* invite = row != nullptr ? ui.Button(prefab, "Invite", "Invite", nullptr, Box(100, 0, 80, 30), 3, row, "OnInviteClick") : nullptr;
    Oxbel::UIGrid* grid = invite != nullptr ? VerticalGrid(ui, popup.window, "Rows", 140, 40) : nullptr;
    Oxbel::UISprite* waiting = grid != nullptr ? Spinner(ui, popup.window, 0, 3) : nullptr;
    if (waiting == nullptr || ui.Button(popup.window, "Share", "Invite friends", nullptr, Box(-70, -180, 130, 36), 2, users, "Invite") == nullptr ||
        ui.Button(popup.window, "Close", "Close", nullptr, Box(70, -180), 2, users, "Close") == nullptr)
        return nullptr;
    Collector::StoreReference(&row->nameLabel, ui.Label(prefab, "Name", "", Box(-20, 0, 140, 20), 3));
    Collector::StoreReference(&row->picture, ui.Picture(prefab, "Avatar", Box(-130, 0, 24, 24), 3));
    Collector::StoreReference(&row->flag, ui.Picture(prefab, "Flag", Box(-106, 0, 18, 12), 3));
    Collector::StoreReference(&row->inviteButton, invite);
    Collector::StoreReference(&users->popup, popup.panel);
    Collector::StoreReference(&users->rowPrefab, prefab);
    Collector::StoreReference(&users->grid, grid);
    Collector::StoreReference(&users->loadingIndicator, waiting->GetGameObject());
    return users;
}

} // namespace

// Gives the colour of one texel from its position alone, so the order in which texels are painted
// does not matter. Rows count upwards: the eyes are at positive dy and the mouth at negative.
KitTexel StickerTexel(int sticker, int u, int v)
{
    // A face: a disc of the sticker's colour with two eyes and a mouth, clear around it.
    const float c = (kStickerSize - 1) / 2.0f;
    const float dx = float(u) - c, dy = float(v) - c;
    const float r = std::sqrt(dx * dx + dy * dy);
    // The disc touches the texture's edges, and the corners outside it are fully clear.
    if (r > c)
        return {0, 0, 0, 0};
    // The absolute value of dx mirrors one test into two eyes. Each is a square about 6 to the
    // side and 5 above the centre, reaching less than 2.5 each way.
    const bool eye = std::fabs(std::fabs(dx) - 6) < 2.5f && std::fabs(dy - 5) < 2.5f;
    // The mouth is the part of a ring of radius 10 that lies between 3 and 9 below the centre. At
    // dy -5 it passes near dx 8.7 on both sides, so its ends turn up.
    const bool mouth = dy < -3 && dy > -9 && std::fabs(r - 10) < 1.5f;
    if (eye || mouth)
        return {24, 24, 32, 255};
    // The cast wraps at 256, so sticker 1 gives 29 and sticker 9, with 261, gives 5.
    const uint8_t hue = uint8_t(sticker * 29);
    // For sticker 1 this is 169, 177, 73. The remainders keep red within 140 to 255, green within
    // 90 to 249 and blue within 60 to 249, so no channel overflows and the disc stays lighter than
    // the eyes and mouth.
    return {uint8_t(140 + hue % 116), uint8_t(90 + (hue * 3) % 160), uint8_t(60 + (hue * 7) % 190), 255};
}

TE::GameObject* StickerCellPrefab(UiWriter& ui)
{
    // The picture is at depth 7, one above the picker's face. The collider is 52 for a picture of
    // 48, so a tap just beside the picture still counts.
    TE::GameObject* cell = Prefab(ui, "StickerCell");
    auto* button = ui.b.AddScript<Game::StickerButton>(cell);
    Oxbel::UITrelm2DSprite* sprite = button != nullptr ? StickerWidget(ui, cell, Box(0, 0, 48, 48), 7) : nullptr;
    // No target is named: the StickerButton on the cell takes the click message itself, and an
    // entry as well would run it twice.
    if (sprite == nullptr || !ui.b.AddBoxCollider2D(cell, 52, 52) || !OnClick(ui, cell, nullptr, nullptr))
        return nullptr;
    Collector::StoreReference(&button->sprite, sprite);
    return cell;
}

bool AddUsersPopup(UiWriter& ui, TE::GameObject* screens)
{
    // For callers that need only the popup and not its script.
    return UsersPopup(ui, screens) != nullptr;
}

// Needs ui.root and the writer's assets to be ready, as the visible parts hang on the root. False
// means that some part could not be made; the scene is then incomplete and should not be used.
bool WriteOnlineMenu(UiWriter& ui, DataFolderWriter& writer, const char* assetFile, GameBoard::Made& made, TE::GameObject* screens, bool notched)
{
    // The header and the action buttons are placed from this height, so a notch moves them down
    // together. The rooms, the popups and the waiting bar keep fixed places.
    const float top = 360 - (notched ? kNotchInset : 0);
    auto* menu = Screen<Game::OnlineMenuScreen>(ui, screens, "OnlineMenuScreen");
    if (menu == nullptr)
        return false;
    TE::GameObject* head = ui.Node("Header", 0, top, ui.root);
    if (ui.Label(head, "Title", "Online", Box(0, 0, 200, 20), 2) == nullptr ||
        ui.Button(head, "Back", "Back", nullptr, Box(-140, 0, 70, 32), 2, menu, "Back") == nullptr ||
        ui.Button(head, "Stats", "Stats", nullptr, Box(140, 0, 70, 32), 2, menu, "OpenStats") == nullptr)
        return false;
    // Until the player has an id: the sign-in prompt; then the lobby.
    TE::GameObject* prompt = ui.Node("SignInPrompt", 0, 0, ui.root);
    if (ui.Label(prompt, "Text", "Sign in to play online", Box(0, 60, 260, 20), 2) == nullptr ||
        ui.Button(prompt, "SignIn", "Sign in", nullptr, Box(0, 0, 160, 40), 2, menu, "SignIn") == nullptr)
        return false;
    TE::GameObject* lobby = ui.Node("Lobby", 0, 0, ui.root);
    // The actions form two rows, at 300 and 254 without a notch. Buttons of 36 leave 10 between
    // the rows.
    const float actions = top - 60;
    // The chat button gets no target, because the toggle script added to the same object takes the
    // click.
    TE::GameObject* chatToggle = ui.Button(lobby, "Chat", "Chat", nullptr, Box(66, actions - 46, 110, 36), 2, nullptr, nullptr);
    auto* toggle = chatToggle != nullptr ? ui.b.AddScript<Game::ChatPanelToggle>(chatToggle) : nullptr;
    if (toggle == nullptr || !OnClick(ui, chatToggle, nullptr, nullptr) ||
        ui.Button(lobby, "Create", "Create", nullptr, Box(-120, actions, 110, 36), 2, menu, "CreateRoom") == nullptr ||
        ui.Button(lobby, "Join", "Join", nullptr, Box(0, actions, 110, 36), 2, menu, "JoinRoom") == nullptr ||
        ui.Button(lobby, "Refresh", "Refresh", nullptr, Box(120, actions, 110, 36), 2, menu, "RefreshRooms") == nullptr ||
        ui.Button(lobby, "Ranking", "Ranking", nullptr, Box(-66, actions - 46, 110, 36), 2, menu, "OpenRanking") == nullptr)
        return false;
    Collector::StoreReference(&menu->lobby, lobby);
    Collector::StoreReference(&menu->signInPrompt, prompt);
    // The scene opens on the sign-in prompt; the menu script has both references and decides when
    // the lobby replaces it.
    lobby->SetActive(false);
    Game::OnlineUsersPopup* users = UsersPopup(ui, screens);
    // The order matters in two places: the players popup must exist before the room popup, and the
    // lobby before the room list. The chain stops at the first false, so later parts are not built
    // after a failure.
    return users != nullptr && AddRoomList(ui, screens, lobby) && AddWaitingBar(ui, screens, -330) && AddRoomPopup(ui, screens, users) &&
           AddSearchPopup(ui, screens) && AddOnlinePlayPopup(ui, screens) && AddRanking(ui, screens) && AddStats(ui, screens) &&
           AddChat(ui, writer, assetFile, made, screens, top);
}
} // namespace GameOnline
