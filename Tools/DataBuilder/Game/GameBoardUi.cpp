#include "Tools/DataBuilder/Game/GameBoardUi.h"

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
constexpr int kCentre = 4; // the widget kit's centre pivot
constexpr int kClamp = 1;  // the label's clamped overflow
constexpr TE::Color kWhite = {1, 1, 1, 1};
constexpr TE::Color kPressed = {0.8f, 0.8f, 0.8f, 1};

const BakedFont* g_Baked = nullptr;
KitTexel BakedTexel(int x, int y)
{
    return {255, 255, 255, g_Baked->CoverageFromBottom(x, y)};
}

const std::string* g_FlagCode = nullptr;
KitTexel FlagPageTexel(int x, int y)
{
    return GameArt::FlagTexel(*g_FlagCode, x, y);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Tarnix::String* Text(const char* text)
{
    return Tarnix::String::New(text);
}

class UiWriter
{
public:
    UiWriter(KitSceneBuilder& builder, std::string& error) : b(builder), error(error) {}

    bool Assets(DataFolderWriter& writer, const char* assetFile, Made& made);
    TE::GameObject* Node(const char* name, float x, float y, TE::GameObject* parent);
    Oxbel::UISprite* Sprite(TE::GameObject* parent, const char* name, const char* sprite, const UiBox& box, int depth);
    Oxbel::UILabel* Label(TE::GameObject* parent, const char* name, const char* text, const UiBox& box, int depth);
    Oxbel::UITexture* Picture(TE::GameObject* parent, const char* name, const UiBox& box, int depth);
    // A button of the sprite with a caption or an icon, clicking the target's method.
    TE::GameObject* Button(TE::GameObject* parent, const char* name, const char* caption, const char* icon, const UiBox& box, int depth,
                           TE::MonoBehaviour* target, const char* method);
    // A popup's root (a panel of its depth with the alpha tweener over the dimmed backdrop, which
    // takes the taps below it) and its window (the scale or move tweener), both hidden; the panel
    // on the holder.
    struct Popup
    {
        TE::GameObject* holder;
        TE::GameObject* window;
        Game::PopupPanel* panel;
    };
    Popup AddPopup(const char* name, int depth, bool moves, int windowHeight);
    Game::ModeLeaderboardRow* Row(TE::GameObject* parent, const char* name, float y, int depth);

    KitSceneBuilder& b;
    std::string& error;
    TE::GameObject* root = nullptr;
    Oxbel::UIAtlasAsset* atlas = nullptr;
    Oxbel::UIFontAsset* font = nullptr;
    TE::Texture2D* defaultFlag = nullptr;
    TE::Shader* widgetShader = nullptr;
};

bool UiWriter::Assets(DataFolderWriter& writer, const char* assetFile, Made& made)
{
    // The UI page and its atlas.
    Texture2D* page = b.AddAtlasPage("ui", GameArt::kUiPageWidth, GameArt::kUiPageHeight, &GameArt::UiPageTexel, error);
    Material* material = page != nullptr ? b.AddMaterial("ui", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return false;
    auto* uiMaterial = static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material));
    widgetShader = uiMaterial->GetShader();
    atlas = b.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&atlas->material, uiMaterial);
    for (const KitSpriteRegion& region : GameArt::UiPageRegions())
    {
        Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
        Collector::StoreReference(&sprite->name, Text(region.name));
        // Rows from the page's top.
        sprite->SetRect(region.x, GameArt::kUiPageHeight - region.y - region.height, region.width, region.height);
        atlas->sprites->Add(sprite);
    }

    // The font baked from DejaVu Sans, on an atlas of its own page.
    static BakedFont baked;
    std::u16string codes;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        codes += c;
    if (!BakeBitmapFont(kUiFontFile, kUiFontSize, codes, baked, error))
        return false;
    g_Baked = &baked;
    Texture2D* glyphPage = b.AddAtlasPage("font", baked.pageWidth, baked.pageHeight, &BakedTexel, error);
    Material* glyphMaterial = glyphPage != nullptr ? b.AddMaterial("font", *glyphPage, KitShader::Widgets, error) : nullptr;
    if (glyphMaterial == nullptr)
        return false;
    auto* glyphAtlas = b.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&glyphAtlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(glyphMaterial)));
    Oxbel::UISpriteData* glyphs = Oxbel::UISpriteData::New();
    Collector::StoreReference(&glyphs->name, Text("glyphs"));
    glyphs->SetRect(0, 0, baked.pageWidth, baked.pageHeight);
    glyphAtlas->sprites->Add(glyphs);
    font = b.AddScriptAsset<Oxbel::UIFontAsset>();
    Collector::StoreReference(&font->atlasObject, static_cast<TE::Object*>(glyphAtlas));
    if (font->fontData == nullptr)
        Collector::StoreReference(&font->fontData, Oxbel::BitmapFont::New());
    FillBitmapFont(baked, *font->fontData);
    Collector::StoreReference(&font->fontData->spriteName, Text("glyphs"));

    // The flags, engine sprites among the resources.
    for (const std::string& code : GameArt::FlagCodes())
    {
        g_FlagCode = &code;
        const std::string name = "flag " + (code.empty() ? std::string("default") : code);
        Texture2D* texture = b.AddAtlasPage(name.c_str(), GameArt::kFlagWidth, GameArt::kFlagHeight, &FlagPageTexel, error);
        if (texture == nullptr)
            return false;
        SpriteDef def;
        def.name = name.c_str();
        def.rect = Rectf(0, 0, float(GameArt::kFlagWidth), float(GameArt::kFlagHeight));
        def.pixelsPerUnit = 100.0f;
        def.extrude = 0;
        ::Sprite* sprite = AddSprite(def, texture, &error);
        if (sprite == nullptr)
            return false;
        made.objects.push_back(sprite);
        writer.Add(*sprite, assetFile);
        const std::string path = code.empty() ? std::string(GameNames::kFlagDefault) : GameNames::kFlagPrefix + code;
        made.resources.push_back({Lower(path), sprite->GetInstanceID()});
        if (code.empty())
            defaultFlag = static_cast<TE::Texture2D*>(Scripting::ScriptingWrapperFor(texture));
    }
    g_FlagCode = nullptr;
    return true;
}

TE::GameObject* UiWriter::Node(const char* name, float x, float y, TE::GameObject* parent)
{
    TE::GameObject* object = b.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    object->SetLayer(GameNames::kLayerUI);
    return object;
}

Oxbel::UISprite* UiWriter::Sprite(TE::GameObject* parent, const char* name, const char* sprite, const UiBox& box, int depth)
{
    auto* widget = b.AddScript<Oxbel::UISprite>(Node(name, box.x, box.y, parent));
    if (widget == nullptr)
        return nullptr;
    Collector::StoreReference(&widget->atlas, static_cast<TE::Object*>(atlas));
    Collector::StoreReference(&widget->spriteName, Text(sprite));
    widget->width = box.width;
    widget->height = box.height;
    widget->depth = depth;
    widget->color = kWhite;
    return widget;
}

Oxbel::UILabel* UiWriter::Label(TE::GameObject* parent, const char* name, const char* text, const UiBox& box, int depth)
{
    auto* label = b.AddScript<Oxbel::UILabel>(Node(name, box.x, box.y, parent));
    if (label == nullptr)
        return nullptr;
    Collector::StoreReference(&label->fontRef, static_cast<TE::Object*>(font));
    Collector::StoreReference(&label->text, Text(text));
    label->width = box.width;
    label->height = box.height;
    label->fontSize = kUiFontSize;
    label->overflowMethod = kClamp;
    label->pivot = kCentre;
    label->maxLineCount = 1;
    label->depth = depth;
    label->color = kWhite;
    return label;
}

Oxbel::UITexture* UiWriter::Picture(TE::GameObject* parent, const char* name, const UiBox& box, int depth)
{
    auto* picture = b.AddScript<Oxbel::UITexture>(Node(name, box.x, box.y, parent));
    if (picture == nullptr)
        return nullptr;
    Collector::StoreReference(&picture->texture, static_cast<TE::Texture*>(defaultFlag));
    Collector::StoreReference(&picture->shader, widgetShader);
    picture->width = box.width;
    picture->height = box.height;
    picture->depth = depth;
    picture->color = kWhite;
    return picture;
}

TE::GameObject* UiWriter::Button(TE::GameObject* parent, const char* name, const char* caption, const char* icon, const UiBox& box, int depth,
                                 TE::MonoBehaviour* target, const char* method)
{
    Oxbel::UISprite* face = Sprite(parent, name, GameArt::kUiButton, box, depth);
    if (face == nullptr)
        return nullptr;
    TE::GameObject* object = face->GetGameObject();
    const UiBox inside = {0, 0, box.width, box.height};
    if (caption != nullptr && Label(object, "Caption", caption, inside, depth + 1) == nullptr)
        return nullptr;
    const UiBox iconBox = {0, 0, box.height * 3 / 4, box.height * 3 / 4};
    if (icon != nullptr && Sprite(object, "Icon", icon, iconBox, depth + 1) == nullptr)
        return nullptr;
    if (!b.AddBoxCollider2D(object, float(box.width), float(box.height)))
        return nullptr;
    if (target == nullptr)
        return object;
    auto* button = b.AddScript<Oxbel::UIButton>(object);
    if (button == nullptr)
        return nullptr;
    Collector::StoreReference(&button->tweenTarget, object);
    button->pressed = kPressed;
    button->hover = kWhite;
    button->onClick->Add(Oxbel::EventDelegate::New(target, Text(method)));
    return object;
}

UiWriter::Popup UiWriter::AddPopup(const char* name, int depth, bool moves, int windowHeight)
{
    Popup made{};
    made.holder = Node(name, 0, 0, root);
    made.panel = b.AddScript<Game::PopupPanel>(made.holder);
    TE::GameObject* popupRoot = Node("Root", 0, 0, made.holder);
    auto* panel = b.AddScript<Oxbel::UIPanel>(popupRoot);
    auto* alpha = b.AddScript<Oxbel::TweenAlpha>(popupRoot);
    Oxbel::UISprite* backdrop = Sprite(popupRoot, "Backdrop", GameArt::kUiBackdrop, {0, 0, kUiWidth, kUiHeight}, 0);
    made.window = Node("Window", 0, 0, popupRoot);
    Oxbel::UISprite* window = Sprite(made.window, "Face", GameArt::kUiPanel, {0, 0, kWindowWidth, windowHeight}, 1);
    if (made.panel == nullptr || panel == nullptr || alpha == nullptr || backdrop == nullptr || window == nullptr ||
        !b.AddBoxCollider2D(backdrop->GetGameObject(), float(kUiWidth), float(kUiHeight)))
    {
        error = std::string("the popup ") + name + " could not be made";
        made.holder = nullptr;
        return made;
    }
    panel->depth = depth;
    alpha->from = 0.0f;
    alpha->to = 1.0f;
    alpha->duration = kTweenSeconds;
    alpha->SetEnabled(false);
    Collector::StoreReference(&made.panel->backdropTween, static_cast<Oxbel::UITweener*>(alpha));
    if (moves)
    {
        auto* move = b.AddScript<Oxbel::TweenPosition>(made.window);
        move->from = TE::Vector3{0, -float(kUiHeight), 0};
        move->to = TE::Vector3{0, 0, 0};
        move->duration = kTweenSeconds;
        move->SetEnabled(false);
        made.window->GetTransform()->SetLocalPosition(move->from);
        Collector::StoreReference(&made.panel->moveTween, static_cast<Oxbel::UITweener*>(move));
    }
    else
    {
        auto* scale = b.AddScript<Oxbel::TweenScale>(made.window);
        scale->from = TE::Vector3{0.01f, 0.01f, 1};
        scale->to = TE::Vector3{1, 1, 1};
        scale->duration = kTweenSeconds;
        scale->SetEnabled(false);
        made.window->GetTransform()->SetLocalScale(scale->from);
        Collector::StoreReference(&made.panel->scaleTween, static_cast<Oxbel::UITweener*>(scale));
    }
    made.window->SetActive(false);
    popupRoot->SetActive(false);
    return made;
}

Game::ModeLeaderboardRow* UiWriter::Row(TE::GameObject* parent, const char* name, float y, int depth)
{
    TE::GameObject* object = Node(name, 0, y, parent);
    auto* row = b.AddScript<Game::ModeLeaderboardRow>(object);
    if (row == nullptr)
        return nullptr;
    Collector::StoreReference(&row->rankLabel, Label(object, "Rank", "", {-125, 0, 24, 20}, depth));
    Collector::StoreReference(&row->avatar, Picture(object, "Avatar", {-97, 0, 24, 24}, depth));
    Collector::StoreReference(&row->flag, Picture(object, "Flag", {-70, 0, 18, 12}, depth));
    Collector::StoreReference(&row->nameLabel, Label(object, "Name", "", {-10, 0, 90, 20}, depth));
    Collector::StoreReference(&row->levelLabel, Label(object, "Level", "", {70, 0, 70, 20}, depth));
    Collector::StoreReference(&row->timeLabel, Label(object, "Time", "", {70, -18, 70, 20}, depth));
    return row;
}
} // namespace

bool WriteUi(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, Made& made, TE::Camera* mainCamera,
             Game::CapsuleInput* capsuleInput, std::string& error)
{
    UiWriter ui(builder, error);
    if (!ui.Assets(writer, assetFile, made))
        return false;
    mainCamera->SetCullingMask(mainCamera->GetCullingMask() & ~(1 << GameNames::kLayerUI));

    TE::GameObject* cameraObject = builder.AddGameObject("UICamera", Vector3f(kUiRootX, 0, -10), {"Camera"});
    cameraObject->SetLayer(GameNames::kLayerUI);
    auto* camera = cameraObject->GetComponent<TE::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(TE::CameraClearFlags::Depth);
    camera->SetDepth(1.0f);
    camera->SetCullingMask(1 << GameNames::kLayerUI);
    auto* events = builder.AddScript<Oxbel::UICamera>(cameraObject);
    ui.root = builder.AddGameObject("UIRoot", Vector3f(kUiRootX, 0, 0));
    ui.root->SetLayer(GameNames::kLayerUI);
    auto* root = builder.AddScript<Oxbel::UIRoot>(ui.root);
    if (events == nullptr || root == nullptr)
    {
        error = "the UI camera or root could not be made";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    root->scaling = int32_t(Oxbel::UIRoot::Scaling::DesignSize);
    root->designWidth = kUiWidth;
    root->designHeight = kUiHeight;
    root->fitDesignHeight = true;
    root->fitDesignWidth = false;

    // The screens' scripts, each on an object of its own that stays active.
    TE::GameObject* screens = ui.Node("Screens", 0, 0, ui.root);
    auto* pause = builder.AddScript<Game::PausePopup>(ui.Node("PauseScreen", 0, 0, screens));
    auto* settings = builder.AddScript<Game::GameSettingsPopup>(ui.Node("SettingsScreen", 0, 0, screens));
    auto* gameOver = builder.AddScript<Game::GameOverPopup>(ui.Node("GameOverScreen", 0, 0, screens));
    auto* cleared = builder.AddScript<Game::LevelClearedScreen>(ui.Node("LevelClearedScreen", 0, 0, screens));
    auto* message = builder.AddScript<Game::MessagePopup>(ui.Node("MessageScreen", 0, 0, screens));
    auto* store = builder.AddScript<Game::StoreLinkPopup>(ui.Node("StoreLinkScreen", 0, 0, screens));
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
    auto* counter = builder.AddScript<Game::MonsterCounter>(hud);
    Oxbel::UILabel* level = ui.Label(hud, "Level", "", kHudLevel, 1);
    Oxbel::UILabel* monsters = ui.Label(hud, "Monsters", "", kHudMonsters, 1);
    if (hudPanel == nullptr || counter == nullptr || level == nullptr || monsters == nullptr ||
        ui.Button(hud, "Settings", nullptr, GameArt::kUiIconSettings, kHudSettings, 1, counter, "OnPauseClicked") == nullptr ||
        ui.Button(hud, "Pause", nullptr, GameArt::kUiIconPause, kHudPause, 1, pause, "Open") == nullptr)
    {
        error = "the HUD could not be made";
        return false;
    }
    Collector::StoreReference(&counter->levelLabel, level);
    Collector::StoreReference(&counter->monstersLabel, monsters);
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
    const Control kinds[] = {
        {"Left", GameArt::kUiArrowLeft, "LeftPress", "LeftRelease"},
        {"Down", GameArt::kUiArrowDown, "DownPress", "DownRelease"},
        {"Right", GameArt::kUiArrowRight, "RightPress", "RightRelease"},
        {"Rotate", GameArt::kUiIconRotate, "RotatePress", nullptr},
    };
    for (size_t i = 0; i < std::size(kinds); ++i)
    {
        TE::GameObject* control = ui.Button(controls, kinds[i].name, nullptr, kinds[i].icon, kControls[i], 1, nullptr, nullptr);
        auto* trigger = control != nullptr ? builder.AddScript<Oxbel::UIEventTrigger>(control) : nullptr;
        if (trigger == nullptr)
        {
            error = "an on-screen control could not be made";
            return false;
        }
        trigger->onPress->Add(Oxbel::EventDelegate::New(capsuleInput, Text(kinds[i].press)));
        if (kinds[i].release != nullptr)
            trigger->onRelease->Add(Oxbel::EventDelegate::New(capsuleInput, Text(kinds[i].release)));
    }

    // Pause: resume, home, track.
    UiWriter::Popup pausePopup = ui.AddPopup("PausePopup", 10, false, 220);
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
        Oxbel::UISprite* trackFace = track != nullptr ? track->GetComponent<Oxbel::UISprite>() : nullptr;
        if (trackFace == nullptr)
            return false;
        Collector::StoreReference(&trackFace->spriteName, Text(GameArt::kUiTrack));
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
    TE::GameObject* counts = ui.Node("Counts", 0, -60, overPopup.window);
    auto* scoreLabels = builder.AddScript<Game::ScoreLabels>(counts);
    auto* scoreCount = builder.AddScript<Game::CountUpLabel>(ui.Node("ScoreCount", -60, 0, counts));
    auto* bestCount = builder.AddScript<Game::CountUpLabel>(ui.Node("BestCount", 60, 0, counts));
    if (ui.Label(overPopup.window, "Title", "Game over", {0, 120, 200, 20}, 2) == nullptr || overScore == nullptr || overTime == nullptr || best == nullptr ||
        scoreLabels == nullptr || scoreCount == nullptr || bestCount == nullptr ||
        ui.Button(overPopup.window, "Again", "Again", nullptr, kEndLeft, 2, gameOver, "PlayAgain") == nullptr ||
        ui.Button(overPopup.window, "Home", "Home", nullptr, kEndRight, 2, gameOver, "GoHome") == nullptr)
        return false;
    for (Game::CountUpLabel* count : {scoreCount, bestCount})
    {
        count->step = 10;
        Collector::StoreReference(&count->valueLabel, ui.Label(count->GetGameObject(), "Value", "0", {0, 0, 100, 20}, 2));
    }
    Collector::StoreReference(&scoreLabels->scoreLabel, scoreCount);
    Collector::StoreReference(&scoreLabels->bestLabel, bestCount);
    // The counts start when the window has grown in.
    auto* overScale = static_cast<Oxbel::UITweener*>(overPopup.panel->scaleTween);
    overScale->onFinished->Add(Oxbel::EventDelegate::New(scoreLabels, Text("Refresh")));
    best->GetGameObject()->SetActive(false);
    Collector::StoreReference(&gameOver->popup, overPopup.panel);
    Collector::StoreReference(&gameOver->scoreLabel, overScore);
    Collector::StoreReference(&gameOver->timeLabel, overTime);
    Collector::StoreReference(&gameOver->bestRow, best);

    // Level cleared: score, seconds, the leader's row, next and home.
    UiWriter::Popup clearedPopup = ui.AddPopup("LevelClearedPopup", 13, true, kWindowHeight);
    if (clearedPopup.holder == nullptr)
        return false;
    Oxbel::UILabel* clearedScore = ui.Label(clearedPopup.window, "Score", "", kEndScore, 2);
    Oxbel::UILabel* clearedTime = ui.Label(clearedPopup.window, "Time", "", kEndTime, 2);
    Game::ModeLeaderboardRow* leader = ui.Row(clearedPopup.window, "LeaderRow", 0, 2);
    if (ui.Label(clearedPopup.window, "Title", "Level cleared", {0, 120, 200, 20}, 2) == nullptr || clearedScore == nullptr || clearedTime == nullptr ||
        leader == nullptr || ui.Button(clearedPopup.window, "Next", "Next", nullptr, kEndLeft, 2, cleared, "Next") == nullptr ||
        ui.Button(clearedPopup.window, "Home", "Home", nullptr, kEndRight, 2, cleared, "Home") == nullptr)
        return false;
    leader->GetGameObject()->SetActive(false);
    Collector::StoreReference(&cleared->popup, clearedPopup.panel);
    Collector::StoreReference(&cleared->scoreLabel, clearedScore);
    Collector::StoreReference(&cleared->timeLabel, clearedTime);
    Collector::StoreReference(&cleared->leaderRow, leader);

    // The message popup: title, message, yes and no laid out by a grid.
    UiWriter::Popup messagePopup = ui.AddPopup("MessagePopup", 14, false, 220);
    if (messagePopup.holder == nullptr)
        return false;
    Oxbel::UILabel* title = ui.Label(messagePopup.window, "Title", "", {0, 80, 260, 20}, 2);
    Oxbel::UILabel* text = ui.Label(messagePopup.window, "Message", "", {0, 30, 260, 20}, 2);
    TE::GameObject* gridObject = ui.Node("Buttons", 0, -50, messagePopup.window);
    auto* grid = builder.AddScript<Oxbel::UIGrid>(gridObject);
    TE::GameObject* yes = ui.Button(gridObject, "Yes", "Yes", nullptr, {0, 0, kButtonWidth, kButtonHeight}, 2, message, "Yes");
    TE::GameObject* no = ui.Button(gridObject, "No", "No", nullptr, {0, 0, kButtonWidth, kButtonHeight}, 2, message, "No");
    if (title == nullptr || text == nullptr || grid == nullptr || yes == nullptr || no == nullptr)
        return false;
    grid->cellWidth = float(kButtonWidth + 12);
    grid->cellHeight = float(kButtonHeight);
    grid->pivot = kCentre;
    grid->hideInactive = true;
    Collector::StoreReference(&message->popup, messagePopup.panel);
    Collector::StoreReference(&message->titleLabel, title);
    Collector::StoreReference(&message->messageLabel, text);
    Collector::StoreReference(&message->buttonGrid, grid);
    Collector::StoreReference(&message->yesButton, yes);
    Collector::StoreReference(&message->noButton, no);

    // The store link: the store page or later.
    UiWriter::Popup storePopup = ui.AddPopup("StoreLinkPopup", 15, false, 200);
    if (storePopup.holder == nullptr || ui.Label(storePopup.window, "Text", "Enjoying the game?", {0, 50, 260, 20}, 2) == nullptr ||
        ui.Button(storePopup.window, "Store", "Rate it", nullptr, {-66, -40, kButtonWidth, kButtonHeight}, 2, store, "OpenStorePage") == nullptr ||
        ui.Button(storePopup.window, "Later", "Later", nullptr, {66, -40, kButtonWidth, kButtonHeight}, 2, store, "Later") == nullptr)
        return false;
    Collector::StoreReference(&store->popup, storePopup.panel);
    return true;
}
} // namespace GameBoard
