/*
 * Builds the menu scenes of the game data, one per call of Write, out of nodes, widgets and
 * scripts laid in place by code. Begin first puts down what the scenes share, then one writer
 * function adds what is particular to the named scene. A Scene travels through these functions and
 * carries the UI writer, the node the screen scripts hang under and the sounds a popup may need. A
 * screen's script and the window it drives are separate objects, joined by references stored after
 * both exist and by buttons that name the script's methods as text. Failure travels back as a null
 * or false that stops the building, and Write turns it into an error message.
 */
#include "Tools/DataBuilder/Game/GameMenuScenes.h"

#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/LoadingScreen.h"
#include "Scripts/Game/Screens/MenuScreens.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/SettingsPopups.h"
#include "Scripts/Game/Screens/Shop.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Game/Shell/SceneScripts.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/Game/GameUiWriter.h"
#include "Tools/DataBuilder/Game/OnlineMenuScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cstring>
#include <iterator>

namespace GameMenus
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
// What every menu scene starts with: the camera clearing to the board's background, the sound
// manager with every clip and its pool, the UI assets, camera and root.
struct Scene
{
    UiWriter ui;
    // Null until Begin has finished. The scene writers hang script nodes here, apart from the
    // visible widgets, which go on the root or in popup windows.
    TE::GameObject* screens = nullptr;
    ::AudioMixerGroup* master = nullptr;
    // The settings popup plays this clip when it previews the volume.
    TE::AudioClip* click = nullptr;
};

// Must succeed before any scene writer runs, since those use the root and the screens node made
// here. On false the scene is left partly built and the later fields of Scene are still null.
bool Begin(Scene& scene, DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile, GameBoard::Made& made)
{
    KitSceneBuilder& b = scene.ui.b;
    Pennaro::pnroCamera* camera = b.AddKitCamera("Camera", 0, 0, GameBoard::kPixelsPerUnit, GameBoard::kBackground, GameBoard::kScreenWidth,
                                                 GameBoard::kScreenHeight);
    if (camera == nullptr)
    {
        scene.ui.error = "the scene's camera could not be made";
        return false;
    }
    auto* main = camera->GetComponent<TE::Camera>();
    // Clears the UI layer's one bit and keeps the others: for a layer numbered 5, the bit would be
    // 32. The UI has a camera of its own, so without this the widgets would be drawn by the world
    // camera as well.
    main->SetCullingMask(main->GetCullingMask() & ~(1 << GameNames::kLayerUI));
    GameBoard::SoundSystem sounds;
    // The chain stops at the first failure, so the order counts: the sounds come first, then the
    // UI assets, and the camera and root are made last.
    if (!GameBoard::AddSoundSystem(b, writer, assetFile, resourceFile, made, sounds, scene.ui.error) || !scene.ui.Assets(writer, assetFile, made, false) ||
        !scene.ui.CameraAndRoot(GameBoard::kUiRootX))
        return false;
    // The screen's widgets on the root's panel (the popups have their own above it).
    if (b.AddScript<Oxbel::UIPanel>(scene.ui.root) == nullptr)
    {
        scene.ui.error = "the root's panel could not be made";
        return false;
    }
    // The sound system's record is local to this function, so the two parts the popups need later
    // are copied out of it here.
    scene.master = sounds.master;
    scene.click = sounds.click;
    scene.screens = scene.ui.Node("Screens", 0, 0, scene.ui.root);
    return true;
}

// Gives a screen's script a node of its own under the screens node. A null return comes with an
// error that names the node, so callers need only pass the failure on.
template<class T>
T* Screen(Scene& scene, const char* name)
{
    T* script = scene.ui.b.AddScript<T>(scene.ui.Node(name, 0, 0, scene.screens));
    if (script == nullptr)
        scene.ui.error = std::string("the script of ") + name + " could not be added";
    return script;
}

// A second handler on a button's click list.
void AlsoOnClick(TE::GameObject* button, TE::MonoBehaviour* target, const char* method)
{
    // Adds to the click list and leaves the handlers already there in place, so one press runs
    // both. An object without a UIButton is passed over without a sign to the caller.
    if (auto* face = button->GetComponent<Oxbel::UIButton>())
        face->onClick->Add(Oxbel::EventDelegate::New(target, UiText(method)));
}

// Uses the same Screen helper as the other popups, but the window itself is laid out by the UI
// writer. The home, track and online menu scenes each get one.
bool AddMessagePopup(Scene& scene)
{
    return scene.ui.AddMessagePopup(Screen<Game::MessagePopup>(scene, "MessageScreen"), 30, 300);
}

// The five skins: an item each (its mark and its lock), play and close.
bool AddSkinChoice(Scene& scene)
{
    UiWriter& ui = scene.ui;
    auto* skins = Screen<Game::SkinChoicePopup>(scene, "SkinChoiceScreen");
    UiWriter::Popup popup = ui.AddPopup("SkinChoicePopup", 20, false, 360);
    // The script and the window are tested before the label is made, because the label is placed
    // in the window.
    if (skins == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Skins", Box(0, 150, 200, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&skins->popup, popup.panel);
    // The list starts with room for the skins and no items. The loop fills it in order, so an
    // item's place in the list equals its skin number.
    Collector::StoreReference(&skins->skinItems, Tarnix::List<Game::SkinItem*>::New(GameArt::kSkins));
    for (int skin = 0; skin < GameArt::kSkins; ++skin)
    {
        // Skins count from 0 in the data and from 1 on the screen: skin 0 is captioned "Skin 1".
        // The buttons run down the window 44 units apart, at y 110, 66, 22, -22 and -66 for five
        // skins.
        const std::string name = "Skin " + std::to_string(skin + 1);
        TE::GameObject* button = ui.Button(popup.window, name.c_str(), name.c_str(), nullptr, Box(0, 110 - 44.0f * skin), 2, nullptr, nullptr);
        // Each step runs only when the one before it gave an object, so the single test of the
        // lock below covers the button, the item, the mark and the lock.
        auto* item = button != nullptr ? ui.b.AddScript<Game::SkinItem>(button) : nullptr;
        Oxbel::UISprite* mark = item != nullptr ? ui.Sprite(button, "Mark", GameNames::kKnobOnSprite, Box(80, 0, 20, 20), 3) : nullptr;
        Oxbel::UISprite* lock = mark != nullptr ? ui.Sprite(button, "Lock", GameNames::kKnobOffSprite, Box(-80, 0, 20, 20), 3) : nullptr;
        if (lock == nullptr)
            return false;
        // This button was made without a target and method, and its press tint is asked for
        // separately. The buttons made with a handler have no such call after them.
        if (!ui.PressTint(button))
            return false;
        // The script tells its skin by this number, not by the caption.
        item->skin = skin;
        Collector::StoreReference(&item->selectedMark, mark->GetGameObject());
        Collector::StoreReference(&item->lockMark, lock->GetGameObject());
        // The mark is saved hidden and the lock is left showing, so until the script decides
        // otherwise no skin appears chosen.
        mark->GetGameObject()->SetActive(false);
        skins->skinItems->Add(item);
    }
    return ui.Button(popup.window, "Play", "Play", nullptr, Box(-66, -135), 2, skins, "Play") != nullptr &&
           ui.Button(popup.window, "Close", "Close", nullptr, Box(66, -135), 2, skins, "Close") != nullptr;
}

// A layout override of the target: a position ((0, 0, 0) keeps it) and a scale (0 keeps it).
template<class Adjuster>
bool AddOverride(Adjuster* adjuster, TE::GameObject* target, TE::Vector3 position, float scale)
{
    // Callers pass the result of AddScript straight in, so a script that could not be added is
    // caught here.
    if (adjuster == nullptr)
        return false;
    // The list is made on first use, so a second call with the same adjuster adds to its overrides
    // and does not replace them.
    if (adjuster->overrides == nullptr)
        Collector::StoreReference(&adjuster->overrides, Tarnix::List<Game::LayoutOverride*>::New());
    // The entry is created through its script class, as an object the collector manages, because
    // the adjuster's managed list holds it from then on.
    auto* entry = static_cast<Game::LayoutOverride*>(Game::LayoutOverride::StaticClass()->NewObject());
    Collector::StoreReference(&entry->target, target->GetTransform());
    // As the zero vector means "keep", an override cannot move its target to the exact origin; a
    // position such as (0, -120, 0) is taken as a real move.
    entry->localPosition = position;
    entry->scale = scale;
    adjuster->overrides->Add(entry);
    return true;
}

// --- the scenes ---------------------------------------------------------------------------------

bool WriteLoading(Scene& scene, const GameBoard::ServiceSettings& services)
{
    // The services are added before any widget, so a failure there ends the scene early. Of the
    // scene writers here, this one alone receives the service settings.
    UiWriter& ui = scene.ui;
    if (!GameBoard::AddServices(ui.b, services, ui.error))
        return false;
    TE::GameObject* object = ui.Node("LoadingScreen", 0, 0, scene.screens);
    auto* screen = ui.b.AddScript<Game::LoadingScreen>(object);
    Oxbel::UILabel* percent = ui.Label(ui.root, "Percent", "", Box(0, -40, 200, 20), 2);
    TE::GameObject* barObject = ui.Node("Bar", 0, 0, ui.root);
    auto* bar = ui.b.AddScript<Oxbel::UIProgressBar>(barObject);
    // The track and the fill share one box of 240 by 16, so a full bar covers the track exactly.
    Oxbel::UISprite* back = ui.Sprite(barObject, "Back", GameArt::kUiTrack, Box(0, 0, 240, 16), 1);
    Oxbel::UISprite* fill = ui.Sprite(barObject, "Fill", GameArt::kUiButton, Box(0, 0, 240, 16), 2);
    // The parts are tested together, before the first of them is dereferenced below.
    if (screen == nullptr || percent == nullptr || bar == nullptr || back == nullptr || fill == nullptr)
    {
        ui.error = "the loading screen could not be made";
        return false;
    }
    // The bar's fields hold the widget base type, so the sprites are cast up to match the field
    // that StoreReference writes.
    Collector::StoreReference(&bar->background, static_cast<Oxbel::UIWidget*>(back));
    Collector::StoreReference(&bar->foreground, static_cast<Oxbel::UIWidget*>(fill));
    // The bar is saved empty and the percent label blank, so nothing false shows before the screen
    // script reports progress.
    bar->storedValue = 0.0f;
    screen->deleteAllPrefs = false;
    screen->testIdentity = 0;
    Collector::StoreReference(&screen->percentLabel, percent);
    Collector::StoreReference(&screen->progressBar, static_cast<Oxbel::UIProgressBar*>(bar));
    return true;
}

// The script is made by the caller and the window here. The contents run down the window at y 170
// for the title, 120 and 70 for the switches, 20 for the profile option, -30 for the volume, -90
// for the reset and -150 for closing.
bool AddSettings(Scene& scene, Game::MenuSettingsPopup* settings)
{
    UiWriter& ui = scene.ui;
    UiWriter::Popup popup = ui.AddPopup("SettingsPopup", 11, false, 400);
    if (popup.holder == nullptr || ui.Label(popup.window, "Title", "Settings", Box(0, 170, 200, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&settings->popup, popup.panel);
    const char* switches[] = {"Music", "Sound"};
    // Runs parallel to the captions above: entry 0 is music in both and entry 1 is sound. The
    // methods are given as text, so renaming one in the script without changing it here would not
    // stop the compiler.
    const char* toggles[] = {"ToggleMusic", "ToggleSound"};
    Oxbel::UISprite* knobs[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        const float y = 120 - 50.0f * i;
        if (ui.Label(popup.window, switches[i], switches[i], Box(-70, y, 100, 20), 2) == nullptr)
            return false;
        TE::GameObject* track = ui.Button(popup.window, (std::string(switches[i]) + "Switch").c_str(), nullptr, nullptr, Box(40, y, 140, 40), 2, settings,
                                          toggles[i]);
        // A missing track and a track without a sprite both end as a null face, so one test serves
        // for both.
        Oxbel::UISprite* face = track != nullptr ? track->GetComponent<Oxbel::UISprite>() : nullptr;
        if (face == nullptr)
            return false;
        // The button helper gave the object a button's face; swapping the sprite name makes the
        // same clickable object look like a switch's track.
        Collector::StoreReference(&face->spriteName, UiText(GameArt::kUiTrack));
        // The knob is saved in the on position with the on sprite, so both switches start out as
        // on in the scene.
        knobs[i] = ui.Sprite(track, "Knob", GameNames::kKnobOnSprite, Box(Game::SettingsKnobs::kOnX, 0, 36, 36), 3);
        if (knobs[i] == nullptr)
            return false;
    }
    // The indexes follow the order of the captions: 0 is music, 1 is sound.
    Collector::StoreReference(&settings->musicKnob, knobs[0]);
    Collector::StoreReference(&settings->soundKnob, knobs[1]);
    // The profile option with its check mark.
    TE::GameObject* option = ui.Button(popup.window, "ProfileOption", "Share my profile", nullptr, Box(0, 20, 220, 36), 2, settings, "ToggleProfileOption");
    Oxbel::UISprite* check = option != nullptr ? ui.Sprite(option, "Check", GameNames::kKnobOnSprite, Box(95, 0, 20, 20), 3) : nullptr;
    if (check == nullptr)
        return false;
    // The script is given the whole object, not the sprite, so it can show or hide the check mark
    // by switching the object on or off.
    Collector::StoreReference(&settings->optionCheck, check->GetGameObject());
    // The volume: a slider over the mixer's gain, its preview the click through the mixer.
    // Beside its caption, as the switches are.
    if (ui.Label(popup.window, "VolumeCaption", "Volume", Box(-70, -30, 100, 20), 2) == nullptr)
        return false;
    // Sits at x 40, as the switches do, so the slider lines up under them with its caption at x
    // -70.
    TE::GameObject* volumeObject = ui.Node("Volume", 40, -30, popup.window);
    auto* slider = ui.b.AddScript<Oxbel::UISlider>(volumeObject);
    Oxbel::UISprite* back = ui.Sprite(volumeObject, "Back", GameArt::kUiTrack, Box(0, 0, 140, 16), 2);
    Oxbel::UISprite* fill = ui.Sprite(volumeObject, "Fill", GameArt::kUiButton, Box(0, 0, 140, 16), 3);
    // The preview has its own object below the slider, which carries both the audio source and the
    // script that handles the slider's changes.
    TE::GameObject* previewObject = ui.b.AddGameObject("VolumePreview", Vector3f(0, 0, 0), {"AudioSource"}, volumeObject);
    // The collider is 24 high and the bar 16, so a touch up to 4 units above or below the bar
    // still counts.
    if (slider == nullptr || back == nullptr || fill == nullptr || previewObject == nullptr || !ui.b.AddBoxCollider2D(volumeObject, 140, 24))
        return false;
    auto* preview = previewObject->GetComponent<TE::AudioSource>();
    preview->SetClip(scene.click);
    // Without this the click would sound by itself as soon as the object became active.
    preview->SetPlayOnAwake(false);
    // The scene holds the engine's native mixer group, while the audio source's script method
    // takes the group's scripting wrapper. The wrapper is looked up and then cast through the
    // common object type. Routing the preview through the master group lets it be heard at the
    // volume being set.
    preview->SetOutputAudioMixerGroup(static_cast<TE::Audio::AudioMixerGroup*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(scene.master))));
    auto* volume = ui.b.AddScript<Game::VolumeSlider>(previewObject);
    if (volume == nullptr)
        return false;
    Collector::StoreReference(&slider->background, static_cast<Oxbel::UIWidget*>(back));
    Collector::StoreReference(&slider->foreground, static_cast<Oxbel::UIWidget*>(fill));
    // Saved full, in contrast to the loading bar, which starts at 0.
    slider->storedValue = 1.0f;
    Collector::StoreReference(&volume->slider, slider);
    // Ties the two both ways: the volume script holds the slider, and the slider calls the script
    // when its value changes. The script must exist before this line, as it is the delegate's
    // target.
    slider->onChange->Add(Oxbel::EventDelegate::New(volume, UiText("OnSliderChanged")));
    TE::GameObject* reset = ui.Button(popup.window, "Reset", "Reset progress", nullptr, Box(0, -90, 220, 36), 2, settings, "ResetProgress");
    TE::GameObject* close = ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -150), 2, settings, "Close");
    if (reset == nullptr || close == nullptr)
        return false;
    // The button already calls the popup's own Close. Commit joins it on the same press and
    // belongs to the volume script, so it needs a handler with a different target.
    AlsoOnClick(close, volume, "Commit");
    return true;
}

// Fills the window for a script the caller has already made. The gallery inside has its own
// script, which is given the tiles, the grid and the loading icon.
bool AddMoreGames(Scene& scene, Game::MoreGamesPopup* more)
{
    UiWriter& ui = scene.ui;
    UiWriter::Popup popup = ui.AddPopup("MoreGamesPopup", 12, true, 420);
    if (popup.holder == nullptr || ui.Label(popup.window, "Title", "More games", Box(0, 185, 200, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&more->popup, popup.panel);
    TE::GameObject* galleryObject = ui.Node("Gallery", 0, 40, popup.window);
    auto* gallery = ui.b.AddScript<Game::PromotionGallery>(galleryObject);
    Oxbel::UISprite* waiting = ui.Sprite(galleryObject, "Loading", GameArt::kUiIconRotate, Box(0, 0, kSmall, kSmall), 3);
    TE::GameObject* gridObject = ui.Node("Grid", -95, 60, galleryObject);
    auto* grid = ui.b.AddScript<Oxbel::UIGrid>(gridObject);
    // The order of these tests matters: the waiting icon is known to exist before its object is
    // asked for to hold the spinner.
    if (gallery == nullptr || waiting == nullptr || grid == nullptr || ui.b.AddScript<Game::Spinner>(waiting->GetGameObject()) == nullptr)
        return false;
    // The grid starts at x -95 and its columns are 95 apart, so three tiles sit centred at -95, 0
    // and 95. Five tiles make a row of three and a row of two, 90 lower. A tile of 86 by 80 leaves
    // gaps of 9 and 10 units.
    grid->cellWidth = 95;
    grid->cellHeight = 90;
    grid->maxPerLine = 3;
    Collector::StoreReference(&gallery->loadingIndicator, waiting->GetGameObject());
    Collector::StoreReference(&gallery->grid, grid);
    Collector::StoreReference(&gallery->tiles, Tarnix::List<Game::PromotionTile*>::New(5));
    for (int i = 0; i < 5; ++i)
    {
        // The tiles are placed at 0, 0 because the grid decides where they go. Like the skin
        // buttons they have no handler here, hence the separate press tint below.
        TE::GameObject* tileObject = ui.Button(gridObject, ("Tile " + std::to_string(i)).c_str(), nullptr, nullptr, Box(0, 0, 86, 80), 2, nullptr, nullptr);
        auto* tile = tileObject != nullptr ? ui.b.AddScript<Game::PromotionTile>(tileObject) : nullptr;
        Oxbel::UITexture* icon = tile != nullptr ? ui.Picture(tileObject, "Icon", Box(0, 10, 48, 48), 3) : nullptr;
        Oxbel::UILabel* caption = icon != nullptr ? ui.Label(tileObject, "Caption", "", Box(0, -28, 84, 16), 3) : nullptr;
        if (caption == nullptr || !ui.PressTint(tileObject))
            return false;
        Collector::StoreReference(&tile->icon, icon);
        Collector::StoreReference(&tile->caption, caption);
        // Tiles are saved hidden, with blank captions, so an empty one does not show before it has
        // a promotion.
        tileObject->SetActive(false);
        gallery->tiles->Add(tile);
    }
    return ui.Button(popup.window, "Share", "Share for a skin", nullptr, Box(0, -130, 220, 36), 2, more, "ShareForSkin") != nullptr &&
           ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -180), 2, more, "Close") != nullptr;
}

// Each row is a script of its own that handles its own purchase, while the shop's script holds the
// rows and the points label.
bool AddShop(Scene& scene, Game::ShopPopup* shop)
{
    UiWriter& ui = scene.ui;
    UiWriter::Popup popup = ui.AddPopup("ShopPopup", 13, false, 360);
    Oxbel::UILabel* points = popup.holder != nullptr ? ui.Label(popup.window, "Points", "0", Box(40, 120, 100, 20), 2) : nullptr;
    if (points == nullptr || ui.Label(popup.window, "Title", "Shop", Box(0, 150, 200, 20), 2) == nullptr ||
        ui.Label(popup.window, "PointsCaption", "Points", Box(-40, 120, 100, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&shop->popup, popup.panel);
    Collector::StoreReference(&shop->pointsLabel, points);
    Collector::StoreReference(&shop->rows, Tarnix::List<Game::ShopRow*>::New(4));
    // Four rows at y 70, 20, -30 and -80.
    for (int i = 0; i < 4; ++i)
    {
        const float y = 70 - 50.0f * i;
        TE::GameObject* rowObject = ui.Node(("Row " + std::to_string(i + 1)).c_str(), 0, y, popup.window);
        auto* row = ui.b.AddScript<Game::ShopRow>(rowObject);
        // The rows begin at the second skin: row 0 is captioned "Skin 2" and row 3 "Skin 5". The
        // first skin has no row.
        Oxbel::UILabel* name = row != nullptr ? ui.Label(rowObject, "Skin", ("Skin " + std::to_string(i + 2)).c_str(), Box(-90, 0, 80, 20), 2) : nullptr;
        Oxbel::UILabel* price = name != nullptr ? ui.Label(rowObject, "Price", "", Box(-10, 0, 60, 20), 2) : nullptr;
        // The mark and the buy button share the place at x 80. The row is given both objects, so
        // that it can show one in place of the other.
        Oxbel::UISprite* owned = price != nullptr ? ui.Sprite(rowObject, "Owned", GameNames::kKnobOnSprite, Box(80, 0, 24, 24), 2) : nullptr;
        // The target is the row and not the shop, so a press already tells which skin is meant.
        TE::GameObject* buy = owned != nullptr ? ui.Button(rowObject, "Buy", "Buy", nullptr, Box(80, 0, 70, 32), 2, row, "Buy") : nullptr;
        if (buy == nullptr)
            return false;
        Collector::StoreReference(&row->priceLabel, price);
        Collector::StoreReference(&row->ownedMark, owned->GetGameObject());
        Collector::StoreReference(&row->buyButton, buy);
        // No skin number is stored in the row, so the order of adding matters: apart from the
        // caption, its place in this list is what sets it apart.
        shop->rows->Add(row);
    }
    return ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -140), 2, shop, "Close") != nullptr;
}

// The scripts are made first, because the menu's buttons and the popups built later name them as
// their targets.
bool WriteHome(Scene& scene)
{
    UiWriter& ui = scene.ui;
    auto* home = Screen<Game::HomeScreen>(scene, "HomeScreen");
    auto* settings = Screen<Game::MenuSettingsPopup>(scene, "SettingsScreen");
    auto* more = Screen<Game::MoreGamesPopup>(scene, "MoreGamesScreen");
    auto* shop = Screen<Game::ShopPopup>(scene, "ShopScreen");
    auto* store = Screen<Game::StoreLinkPopup>(scene, "StoreLinkScreen");
    TE::GameObject* social = ui.Node("Social", 0, 0, scene.screens);
    if (home == nullptr || settings == nullptr || more == nullptr || shop == nullptr || store == nullptr ||
        ui.b.AddScript<Game::GameCenterManager>(social) == nullptr || ui.b.AddScript<Game::FacebookManager>(social) == nullptr)
        return false;
    // The menu's buttons hang under this one node, so a layout override on it moves or scales them
    // together.
    TE::GameObject* menu = ui.Node("Menu", 0, 0, ui.root);
    struct Entry
    {
        const char* caption;
        const char* method;
    };
    // An entry's place in the table decides its place in the menu, and its method name also serves
    // as the button's node name. The first three must pair a track's title with the method of the
    // same index. The methods are text and must match those of the home screen's script.
    const Entry entries[] = {{GameNames::kTrackTitles[0], "PlayTrack0"}, {GameNames::kTrackTitles[1], "PlayTrack1"}, {GameNames::kTrackTitles[2], "PlayTrack2"},
                             {"Online", "PlayOnline"},     {"Settings", "OpenSettings"}, {"More games", "OpenMoreGames"},
                             {"Shop", "OpenShop"},         {"Friends", "OpenFriends"},   {"Leaderboards", "OpenLeaderboardService"}};
    for (size_t i = 0; i < std::size(entries); ++i)
        if (ui.Button(menu, entries[i].method, entries[i].caption, nullptr, HomeMenuButton(int(i)), 2, home,
                      entries[i].method) == nullptr)
            return false;
    // A tablet shows the menu larger; a notched screen moves it below the status bar.
    if (!AddOverride(ui.b.AddScript<Game::TabletLayoutAdjuster>(menu), menu, TE::Vector3{}, 1.25f) ||
        !AddOverride(ui.b.AddScript<Game::NotchLayoutAdjuster>(menu), menu, TE::Vector3{0, -kNotchInset, 0}, 0))
        return false;
    // The first three functions fill windows for scripts made above; the skin and message popups
    // make their own scripts. The first failure stops the chain.
    if (!AddSettings(scene, settings) || !AddMoreGames(scene, more) || !AddShop(scene, shop) || !AddSkinChoice(scene) || !AddMessagePopup(scene) ||
        !GameOnline::AddUsersPopup(ui, scene.screens))
        return false;
    UiWriter::Popup storePopup = ui.AddPopup("StoreLinkPopup", 31, false, 200);
    if (storePopup.holder == nullptr || ui.Label(storePopup.window, "Text", "Enjoying the game?", Box(0, 50, 260, 20), 2) == nullptr ||
        ui.Button(storePopup.window, "Store", "Rate it", nullptr, Box(-66, -40), 2, store, "OpenStorePage") == nullptr ||
        ui.Button(storePopup.window, "Later", "Later", nullptr, Box(66, -40), 2, store, "Later") == nullptr)
        return false;
    Collector::StoreReference(&store->popup, storePopup.panel);
    return true;
}

// A top row: the placeholder until a record comes, then its content.
template<class Row>
Row* TopRow(UiWriter& ui, TE::GameObject* parent, const char* name, float y)
{
    // The placeholder and the content lie side by side under one node, so the script can swap them
    // without moving the row.
    TE::GameObject* object = ui.Node(name, 0, y, parent);
    auto* row = ui.b.AddScript<Row>(object);
    Oxbel::UILabel* placeholder = row != nullptr ? ui.Label(object, "Placeholder", "-", Box(0, 0, 200, 20), 2) : nullptr;
    TE::GameObject* content = placeholder != nullptr ? ui.Node("Content", 0, 0, object) : nullptr;
    if (content == nullptr)
        return nullptr;
    Collector::StoreReference(&row->placeholder, placeholder->GetGameObject());
    Collector::StoreReference(&row->content, content);
    Collector::StoreReference(&row->flag, ui.Picture(content, "Flag", Box(-120, 0, 18, 12), 2));
    Collector::StoreReference(&row->nameLabel, ui.Label(content, "Name", "", Box(-40, 0, 120, 20), 2));
    // Decided when the template is compiled: a row type with a level label gets level and time,
    // one with a score label gets the score below. The avatar is made in both branches, not among
    // the common parts. Renaming the tested field in a row type would drop its block without a
    // compile error.
    if constexpr (requires { row->levelLabel; })
    {
        Collector::StoreReference(&row->avatar, ui.Picture(content, "Avatar", Box(-145, 0, 24, 24), 2));
        Collector::StoreReference(&row->levelLabel, ui.Label(content, "Level", "", Box(70, 0, 80, 20), 2));
        Collector::StoreReference(&row->timeLabel, ui.Label(content, "Time", "", Box(130, 0, 60, 20), 2));
    }
    if constexpr (requires { row->scoreLabel; })
    {
        Collector::StoreReference(&row->avatar, ui.Picture(content, "Avatar", Box(-145, 0, 24, 24), 2));
        Collector::StoreReference(&row->scoreLabel, ui.Label(content, "Score", "", Box(90, 0, 100, 20), 2));
    }
    // The row is saved with its content hidden and the dash showing, which is its state while no
    // record is known.
    content->SetActive(false);
    return row;
}

// Builds two kinds of row: a prefab for the list's entries, and one fixed row for the player's own
// place.
bool AddLeaderboard(Scene& scene)
{
    UiWriter& ui = scene.ui;
    auto* board = Screen<Game::ModeLeaderboardPopup>(scene, "LeaderboardScreen");
    UiWriter::Popup popup = ui.AddPopup("LeaderboardPopup", 14, true, 420);
    if (board == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Ranking", Box(0, 185, 200, 20), 2) == nullptr)
        return false;
    // The row the list is filled with: a prefab whose root holds the row.
    TE::GameObject* prefab = ui.b.AddPrefab("RankingRow");
    // The prefab is not made under the UI root, so its layer is set here. The world camera leaves
    // this layer out.
    prefab->SetLayer(GameNames::kLayerUI);
    auto* row = ui.b.AddScript<Game::ModeLeaderboardRow>(prefab);
    if (row == nullptr)
        return false;
    Collector::StoreReference(&row->rankLabel, ui.Label(prefab, "Rank", "", Box(-125, 0, 24, 20), 3));
    Collector::StoreReference(&row->avatar, ui.Picture(prefab, "Avatar", Box(-97, 0, 24, 24), 3));
    Collector::StoreReference(&row->flag, ui.Picture(prefab, "Flag", Box(-70, 0, 18, 12), 3));
    Collector::StoreReference(&row->nameLabel, ui.Label(prefab, "Name", "", Box(-10, 0, 90, 20), 3));
    Collector::StoreReference(&row->levelLabel, ui.Label(prefab, "Level", "", Box(70, 0, 70, 20), 3));
    // The time goes under the level, 18 lower in the same column. With boxes centred on their
    // points, the row reaches from 12 above its origin (the avatar) to 28 below it (the time),
    // just the 40 units of a grid cell.
    Collector::StoreReference(&row->timeLabel, ui.Label(prefab, "Time", "", Box(70, -18, 70, 20), 3));
    TE::GameObject* gridObject = ui.Node("Rows", 0, 100, popup.window);
    auto* grid = ui.b.AddScript<Oxbel::UIGrid>(gridObject);
    // The own row and the login button both sit at y 150. The row is hidden below, so the login
    // button is what shows there at first.
    Game::ModeLeaderboardRow* own = ui.Row(popup.window, "OwnRow", 150, 2);
    TE::GameObject* login = ui.Button(popup.window, "Login", "Log in", nullptr, Box(0, 150), 2, board, "LoginClicked");
    Oxbel::UISprite* waiting = ui.Sprite(popup.window, "Loading", GameArt::kUiIconRotate, Box(0, 0, kSmall, kSmall), 3);
    if (grid == nullptr || own == nullptr || login == nullptr || waiting == nullptr ||
        ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -180), 2, board, "Close") == nullptr)
        return false;
    // The vertical arrangement stacks the rows in one column, 40 apart. The field is a plain
    // integer, hence the cast from the enumeration.
    grid->arrangement = int32_t(Oxbel::UIGrid::Arrangement::Vertical);
    grid->cellHeight = 40;
    own->GetGameObject()->SetActive(false);
    Collector::StoreReference(&board->popup, popup.panel);
    Collector::StoreReference(&board->rowPrefab, prefab);
    Collector::StoreReference(&board->grid, grid);
    Collector::StoreReference(&board->ownRow, own);
    Collector::StoreReference(&board->loginPrompt, login);
    Collector::StoreReference(&board->loadingIndicator, waiting->GetGameObject());
    return true;
}

// The three value labels are left blank for the script to fill, and the login button is stored so
// that the script can reach it.
bool AddStats(Scene& scene)
{
    UiWriter& ui = scene.ui;
    auto* stats = Screen<Game::StatsPopup>(scene, "StatsScreen");
    UiWriter::Popup popup = ui.AddPopup("StatsPopup", 15, false, 260);
    if (stats == nullptr || popup.holder == nullptr || ui.Label(popup.window, "Title", "Statistics", Box(0, 100, 200, 20), 2) == nullptr)
        return false;
    Collector::StoreReference(&stats->popup, popup.panel);
    Collector::StoreReference(&stats->levelLabel, ui.Label(popup.window, "Level", "", Box(0, 60, 200, 20), 2));
    Collector::StoreReference(&stats->timeLabel, ui.Label(popup.window, "Time", "", Box(0, 30, 200, 20), 2));
    Collector::StoreReference(&stats->scoreLabel, ui.Label(popup.window, "Score", "", Box(0, 0, 200, 20), 2));
    TE::GameObject* login = ui.Button(popup.window, "Login", "Log in", nullptr, Box(0, -50), 2, stats, "LoginClicked");
    if (login == nullptr || ui.Button(popup.window, "Close", "Close", nullptr, Box(0, -100), 2, stats, "Close") == nullptr)
        return false;
    Collector::StoreReference(&stats->loginButton, login);
    return true;
}

bool WriteTrack(Scene& scene, bool notched)
{
    UiWriter& ui = scene.ui;
    // The notched screen has a scene of its own, so its inset is worked into the position here,
    // whereas the home menu leaves it to an adjuster.
    const float top = 360 - (notched ? kNotchInset : 0);
    auto* track = Screen<Game::TrackScreen>(scene, "TrackScreen");
    auto* header = Screen<Game::TrackHeader>(scene, "TrackHeader");
    auto* panel = Screen<Game::TrackRankPanel>(scene, "TrackRankPanel");
    if (track == nullptr || header == nullptr || panel == nullptr)
        return false;
    // The header's parts are placed relative to this node, so the inset shifts the title and both
    // buttons together. The track's own title, at y 200 on the root, stays put.
    TE::GameObject* head = ui.Node("Header", 0, top, ui.root);
    Oxbel::UILabel* headerTitle = ui.Label(head, "Title", "", Box(0, 0, 200, 20), 2);
    Oxbel::UILabel* title = ui.Label(ui.root, "TrackTitle", "", Box(0, 200, 240, 20), 2);
    if (headerTitle == nullptr || title == nullptr || ui.Button(head, "Back", "Back", nullptr, Box(-140, 0, 70, 32), 2, header, "Back") == nullptr ||
        ui.Button(head, "Stats", "Stats", nullptr, Box(140, 0, 70, 32), 2, header, "OpenStats") == nullptr)
        return false;
    Collector::StoreReference(&header->titleLabel, headerTitle);
    Collector::StoreReference(&track->titleLabel, title);
    // With this node at y 60, the rows land at 120, 90 and 50 on the screen, and the leader's
    // badge at 160.
    TE::GameObject* ranks = ui.Node("Ranking", 0, 60, ui.root);
    auto* first = TopRow<Game::TopLevelRow>(ui, ranks, "LevelRow1", 60);
    auto* second = TopRow<Game::TopLevelRow>(ui, ranks, "LevelRow2", 30);
    auto* score = TopRow<Game::TopScoreRow>(ui, ranks, "ScoreRow", -10);
    TE::GameObject* badgeObject = ui.Node("LeaderBadge", 0, 100, ranks);
    // Built by hand with the same placeholder and content pair as a top row, since the badge has
    // neither an avatar nor a level or score.
    auto* badge = ui.b.AddScript<Game::PlayerBadge>(badgeObject);
    Oxbel::UILabel* badgePlaceholder = badge != nullptr ? ui.Label(badgeObject, "Placeholder", "-", Box(0, 0, 200, 20), 2) : nullptr;
    TE::GameObject* badgeContent = badgePlaceholder != nullptr ? ui.Node("Content", 0, 0, badgeObject) : nullptr;
    // The badge's last part stands for its script and placeholder too, as the steps above give
    // null once one of them fails.
    if (first == nullptr || second == nullptr || score == nullptr || badgeContent == nullptr)
        return false;
    Collector::StoreReference(&badge->placeholder, badgePlaceholder->GetGameObject());
    Collector::StoreReference(&badge->content, badgeContent);
    Collector::StoreReference(&badge->nameLabel, ui.Label(badgeContent, "Name", "", Box(10, 0, 160, 20), 2));
    Collector::StoreReference(&badge->flag, ui.Picture(badgeContent, "Flag", Box(-90, 0, 18, 12), 2));
    badgeContent->SetActive(false);
    Collector::StoreReference(&panel->levelRow1, first);
    Collector::StoreReference(&panel->levelRow2, second);
    Collector::StoreReference(&panel->scoreRow, score);
    Collector::StoreReference(&panel->leaderBadge, badge);
    // Groups the three buttons so that the override below can treat them as one.
    TE::GameObject* actions = ui.Node("Actions", 0, kTrackActionsY, ui.root);
    if (ui.Button(actions, "Play", "Play", nullptr, Box(0, 0, kTrackPlay.width, kTrackPlay.height), 2, track, "Play") == nullptr ||
        ui.Button(actions, "Ranking", "Ranking", nullptr, Box(-66, -60), 2, panel, "OpenLeaderboard") == nullptr ||
        ui.Button(actions, "Skins", "Skins", nullptr, Box(66, -60), 2, panel, "OpenCharacterSelect") == nullptr)
        return false;
    // On a tablet the group both moves to y -120 and grows by a quarter; the home menu's tablet
    // override only grows.
    if (!AddOverride(ui.b.AddScript<Game::TabletLayoutAdjuster>(actions), actions, TE::Vector3{0, -120, 0}, 1.25f))
        return false;
    return AddStats(scene) && AddLeaderboard(scene) && AddSkinChoice(scene) && AddMessagePopup(scene);
}

// The lines stand at y 100, 70 and 40, above the button at -120. The text is fixed in the scene,
// so the script is needed just for the button's press.
bool WriteTutorial(Scene& scene)
{
    UiWriter& ui = scene.ui;
    auto* tutorial = Screen<Game::TutorialScreen>(scene, "TutorialScreen");
    if (tutorial == nullptr)
        return false;
    const char* lines[] = {"Steer each capsule into the bottle.", "Four of a colour in a line pop.", "Pop every monster to clear the level."};
    for (size_t i = 0; i < std::size(lines); ++i)
        if (ui.Label(ui.root, ("Line " + std::to_string(i)).c_str(), lines[i], Box(0, 100 - 30.0f * float(i), 340, 20), 2) == nullptr)
            return false;
    return ui.Button(ui.root, "Finish", "Play", nullptr, Box(0, -120, kMenuButtonWidth, 44), 2, tutorial, "Finish") != nullptr;
}

bool WriteTrackComplete(Scene& scene)
{
    UiWriter& ui = scene.ui;
    TE::GameObject* object = ui.Node("Home", 0, -120, ui.root);
    // The script sits on the outer node, and the visible button is a child that calls it by its
    // method name.
    auto* button = ui.b.AddScript<Game::SceneButton>(object);
    if (button == nullptr || ui.Label(ui.root, "Title", "Every level of the track cleared!", Box(0, 80, 340, 20), 2) == nullptr ||
        ui.Button(object, "Button", "Home", nullptr, Box(0, 0, kMenuButtonWidth, 44), 2, button, "OnClick") == nullptr)
        return false;
    return true;
}
} // namespace

// Compares the whole text, case included, and needs a name that is not null. Keep the list in step
// with the branches of Write: a name added here alone would be written as the track complete
// scene, the branch for whatever is left over.
bool IsMenuScene(const char* name)
{
    for (const char* scene : {GameNames::kSceneLoading, GameNames::kSceneHome, GameNames::kSceneTrack, GameNames::kSceneTrackNotch,
                              GameNames::kSceneTutorial, GameNames::kSceneTrackComplete, GameNames::kSceneOnlineMenu, GameNames::kSceneOnlineMenuNotch})
        if (std::strcmp(name, scene) == 0)
            return true;
    return false;
}

// An unknown name is refused before anything is added to the builder. A later failure leaves the
// builder holding part of a scene, so on false its contents should not be used.
bool Write(const char* name, KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile,
           GameBoard::Made& made, std::string& error, const GameBoard::ServiceSettings& services)
{
    if (!IsMenuScene(name))
    {
        error = std::string("no menu scene is named ") + name;
        return false;
    }
    // The remaining fields take their null defaults until Begin sets them.
    Scene scene{UiWriter(builder, error)};
    if (!Begin(scene, writer, assetFile, resourceFile, made))
        return false;
    // Held as a string so that the comparisons below compare text and not pointers.
    const std::string scene_name = name;
    bool written = false;
    if (scene_name == GameNames::kSceneLoading)
        written = WriteLoading(scene, services);
    else if (scene_name == GameNames::kSceneHome)
        written = WriteHome(scene);
    else if (scene_name == GameNames::kSceneTrack || scene_name == GameNames::kSceneTrackNotch)
        written = WriteTrack(scene, scene_name == GameNames::kSceneTrackNotch);
    else if (scene_name == GameNames::kSceneTutorial)
        written = WriteTutorial(scene);
    else if (scene_name == GameNames::kSceneOnlineMenu || scene_name == GameNames::kSceneOnlineMenuNotch)
        written = GameOnline::WriteOnlineMenu(scene.ui, writer, assetFile, made, scene.screens, scene_name == GameNames::kSceneOnlineMenuNotch) &&
                  AddMessagePopup(scene);
    else
        written = WriteTrackComplete(scene);
    // A general message for failures that recorded no reason of their own, such as a label that
    // came back null. A more exact message already in place is kept, so the caller should pass in
    // an empty string.
    if (!written && error.empty())
        error = std::string("the scene ") + name + " could not be made";
    return written;
}
} // namespace GameMenus
