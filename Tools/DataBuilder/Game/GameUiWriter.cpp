/*
 * Builds the board's user interface as scene objects: widgets, buttons, popups and leaderboard
 * rows, with the page, font and flag assets they draw from. Assets has to succeed first, since it
 * fills the atlas, font, widgetShader and defaultFlag that Sprite, Label and Picture store in
 * their widgets. CameraAndRoot comes before AddPopup, which hangs its nodes under root. Sprite,
 * Label and Picture each put one widget on a Node, and Button, AddPopup, AddMessagePopup and Row
 * are assembled from them. Failure comes back as a null pointer, false or, for a popup, a null
 * holder, so callers test each result before using it.
 */
#include "Tools/DataBuilder/Game/GameUiWriter.h"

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

#include <algorithm>
#include <cctype>

namespace GameBoard
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
constexpr int kClamp = 1;  // the label's clamped overflow
constexpr int kBackdropWidth = 2 * kUiHeight;
constexpr TE::Color kWhite = {1, 1, 1, 1};
constexpr TE::Color kPressed = {0.8f, 0.8f, 0.8f, 1};

// The texel callbacks receive only a position, so the font to read reaches BakedTexel through this
// pointer. It must be set before the glyph page is made, as BakedTexel dereferences it without a
// test.
const BakedFont* g_Baked = nullptr;
KitTexel BakedTexel(int x, int y)
{
    // White everywhere with the coverage only in alpha: the page carries the glyphs' shape and no
    // colour of its own.
    return {255, 255, 255, g_Baked->CoverageFromBottom(x, y)};
}

// The flag being drawn, set anew by Assets before each flag's page, for the same reason as
// g_Baked.
const std::string* g_FlagCode = nullptr;
KitTexel FlagPageTexel(int x, int y)
{
    return GameArt::FlagTexel(*g_FlagCode, x, y);
}

std::string Lower(std::string text)
{
    // The cast matters: tolower is undefined for negative values other than EOF, which a plain
    // char above 0x7F can be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}


} // namespace

// Makes a new string object at each call; the callers here hand it straight to a stored reference
// or an event delegate.
Tarnix::String* UiText(const char* text)
{
    return Tarnix::String::New(text);
}

// Works in three steps: the UI page with its atlas, the font with an atlas of its own, then the
// flags. It stops with false at the first part that fails, and what was added before that stays
// added. With withFlags the flag sprites are also recorded in made and in the writer; without it
// both are left untouched.
bool UiWriter::Assets(DataFolderWriter& writer, const char* assetFile, Made& made, bool withFlags)
{
    // The UI page and its atlas.
    Texture2D* page = b.AddAtlasPage("ui", GameArt::kUiPageWidth, GameArt::kUiPageHeight, &GameArt::UiPageTexel, error);
    // A null page gives a null material, so the one test below catches a failure of either step.
    Material* material = page != nullptr ? b.AddMaterial("ui", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return false;
    auto* uiMaterial = static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material));
    // Kept for Picture, whose widgets show a texture directly and so get their shader here rather
    // than from an atlas material.
    widgetShader = uiMaterial->GetShader();
    atlas = b.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&atlas->material, uiMaterial);
    for (const KitSpriteRegion& region : GameArt::UiPageRegions())
    {
        // A region's y counts from the page's bottom, the sprite's from its top. On a page 100
        // high, a region at y 10 with height 20 gets 100 - 10 - 20 = 70.
        Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
        Collector::StoreReference(&sprite->name, UiText(region.name));
        // Rows from the page's top.
        sprite->SetRect(region.x, GameArt::kUiPageHeight - region.y - region.height, region.width, region.height);
        atlas->sprites->Add(sprite);
    }

    // The font baked from DejaVu Sans, on an atlas of its own page.
    static BakedFont baked;
    // The printable ASCII range, 0x20 to 0x7E, 95 characters. A character outside it is not baked,
    // so a caption that needs one needs this range widened.
    std::u16string codes;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        codes += c;
    if (!BakeBitmapFont(kUiFontFile, kUiFontSize, codes, baked, error))
        return false;
    // Set before AddAtlasPage, which is given BakedTexel. baked is static, so the pointer stays
    // valid after the method returns.
    g_Baked = &baked;
    // Filtered, so the glyphs keep every stroke where the root draws them under their baked size
    // (a small phone's screen); at their size each texel still lands on one pixel.
    Texture2D* glyphPage = b.AddAtlasPage("font", baked.pageWidth, baked.pageHeight, &BakedTexel, error, KitSceneBuilder::PageFilter::kBilinear);
    Material* glyphMaterial = glyphPage != nullptr ? b.AddMaterial("font", *glyphPage, KitShader::Widgets, error) : nullptr;
    if (glyphMaterial == nullptr)
        return false;
    auto* glyphAtlas = b.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&glyphAtlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(glyphMaterial)));
    // The whole page is one sprite starting at 0, 0, so a position on the page is the same
    // position in the sprite. The font's spriteName below must be this same name.
    Oxbel::UISpriteData* glyphs = Oxbel::UISpriteData::New();
    Collector::StoreReference(&glyphs->name, UiText("glyphs"));
    glyphs->SetRect(0, 0, baked.pageWidth, baked.pageHeight);
    glyphAtlas->sprites->Add(glyphs);
    font = b.AddScriptAsset<Oxbel::UIFontAsset>();
    Collector::StoreReference(&font->atlasObject, static_cast<TE::Object*>(glyphAtlas));
    // A font asset that already has its data keeps it; otherwise one is made, because
    // FillBitmapFont is handed the dereferenced object.
    if (font->fontData == nullptr)
        Collector::StoreReference(&font->fontData, Oxbel::BitmapFont::New());
    FillBitmapFont(baked, *font->fontData);
    Collector::StoreReference(&font->fontData->spriteName, UiText("glyphs"));

    // The flags, engine sprites among the resources (once in the game's data; another scene
    // makes only the default flag's texture, which its pictures start with).
    for (const std::string& code : GameArt::FlagCodes())
    {
        // The empty code stands for the default flag, the one that is made in either case.
        if (!withFlags && !code.empty())
            continue;
        g_FlagCode = &code;
        const std::string name = "flag " + (code.empty() ? std::string("default") : code);
        Texture2D* texture = b.AddAtlasPage(name.c_str(), GameArt::kFlagWidth, GameArt::kFlagHeight, &FlagPageTexel, error);
        if (texture == nullptr)
            return false;
        if (!withFlags)
        {
            defaultFlag = static_cast<TE::Texture2D*>(Scripting::ScriptingWrapperFor(texture));
            continue;
        }
        // def.name points into the local string name, which therefore has to live until AddSprite
        // has returned.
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
        // The default flag has a full name of its own, the others the prefix plus their code.
        // Lower then applies to the whole path, so a code written "FR" would end the stored path
        // as "fr".
        const std::string path = code.empty() ? std::string(GameNames::kFlagDefault) : GameNames::kFlagPrefix + code;
        made.resources.push_back({Lower(path), sprite->GetInstanceID()});
        if (code.empty())
            defaultFlag = static_cast<TE::Texture2D*>(Scripting::ScriptingWrapperFor(texture));
    }
    // The pointer refers to the loop's string, so it is dropped once the loop is over.
    g_FlagCode = nullptr;
    return true;
}

// The layer is set on each node because the UI camera's culling mask holds kLayerUI alone; a node
// on another layer would not be drawn by it.
TE::GameObject* UiWriter::Node(const char* name, float x, float y, TE::GameObject* parent)
{
    TE::GameObject* object = b.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    object->SetLayer(GameNames::kLayerUI);
    return object;
}

// The name in sprite has to be one of the regions that Assets put into the atlas.
Oxbel::UISprite* UiWriter::Sprite(TE::GameObject* parent, const char* name, const char* sprite, const UiBox& box, int depth)
{
    auto* widget = b.AddScript<Oxbel::UISprite>(Node(name, box.x, box.y, parent));
    if (widget == nullptr)
        return nullptr;
    Collector::StoreReference(&widget->atlas, static_cast<TE::Object*>(atlas));
    Collector::StoreReference(&widget->spriteName, UiText(sprite));
    widget->width = box.width;
    widget->height = box.height;
    widget->depth = depth;
    widget->color = kWhite;
    return widget;
}

// One line, clamped to the box and centred in it. A caller that wants wrapping raises maxLineCount
// afterwards, as AddMessagePopup does.
Oxbel::UILabel* UiWriter::Label(TE::GameObject* parent, const char* name, const char* text, const UiBox& box, int depth)
{
    auto* label = b.AddScript<Oxbel::UILabel>(Node(name, box.x, box.y, parent));
    if (label == nullptr)
        return nullptr;
    Collector::StoreReference(&label->fontRef, static_cast<TE::Object*>(font));
    Collector::StoreReference(&label->text, UiText(text));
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

// Starts with the default flag whatever it is for, so an avatar or a flag has a texture before a
// real one is assigned.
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

// Returns the face's object, which also carries the collider and the click script. A null caption
// or icon leaves that child out. A null target leaves out the UIButton, so the object can be hit
// but has no tint or click of its own; PressTint can add the tint. Caption and icon lie one depth
// above the face: a face at 2 puts them at 3.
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
    // A square of three quarters of the button's height, in whole units: a height of 44 gives 33.
    const UiBox iconBox = {0, 0, box.height * 3 / 4, box.height * 3 / 4};
    if (icon != nullptr && Sprite(object, "Icon", icon, iconBox, depth + 1) == nullptr)
        return nullptr;
    // A 2D collider, to match the UI2D raycast mode that CameraAndRoot gives the UI camera.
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
    // The click is held as the target and a method name in text, so renaming the handler means
    // changing the text passed here too.
    button->onClick->Add(Oxbel::EventDelegate::New(target, UiText(method)));
    return object;
}

// Gives an object the same pressed tint as Button, but adds nothing to its click list.
bool UiWriter::PressTint(TE::GameObject* object)
{
    auto* button = b.AddScript<Oxbel::UIButton>(object);
    if (button == nullptr)
        return false;
    Collector::StoreReference(&button->tweenTarget, object);
    button->pressed = kPressed;
    button->hover = kWhite;
    return true;
}

// Builds the holder with the PopupPanel, under it Root with the panel and the backdrop's fade, and
// under Root the backdrop and Window. With moves the window slides in, otherwise it grows.
// Backdrop and face take depths 0 and 1, so a caller's contents start at 2.
UiWriter::Popup UiWriter::AddPopup(const char* name, int depth, bool moves, int windowHeight)
{
    Popup made{};
    made.holder = Node(name, 0, 0, root);
    made.panel = b.AddScript<Game::PopupPanel>(made.holder);
    TE::GameObject* popupRoot = Node("Root", 0, 0, made.holder);
    auto* panel = b.AddScript<Oxbel::UIPanel>(popupRoot);
    auto* alpha = b.AddScript<Oxbel::TweenAlpha>(popupRoot);
    // The root fits the design's height: the backdrop spans any screen up to twice as wide as high.
    Oxbel::UISprite* backdrop = Sprite(popupRoot, "Backdrop", GameArt::kUiBackdrop, {0, 0, kBackdropWidth, kUiHeight}, 0);
    made.window = Node("Window", 0, 0, popupRoot);
    Oxbel::UISprite* window = Sprite(made.window, "Face", GameArt::kUiPanel, {0, 0, kWindowWidth, windowHeight}, 1);
    // The collider comes last in the test: backdrop is dereferenced only once it is known not to
    // be null. It covers the whole backdrop, so taps beside the window meet it.
    if (made.panel == nullptr || panel == nullptr || alpha == nullptr || backdrop == nullptr || window == nullptr ||
        !b.AddBoxCollider2D(backdrop->GetGameObject(), float(kBackdropWidth), float(kUiHeight)))
    {
        error = std::string("the popup ") + name + " could not be made";
        // The null holder is the sign of failure that callers check.
        made.holder = nullptr;
        return made;
    }
    panel->depth = depth;
    alpha->from = 0.0f;
    alpha->to = 1.0f;
    alpha->duration = kTweenSeconds;
    // Written disabled, so the fade does not start by itself with the scene; the popup's panel
    // holds the reference to it.
    alpha->SetEnabled(false);
    Collector::StoreReference(&made.panel->backdropTween, static_cast<Oxbel::UITweener*>(alpha));
    if (moves)
    {
        auto* move = b.AddScript<Oxbel::TweenPosition>(made.window);
        // From one full design height below the centre up to the centre.
        move->from = TE::Vector3{0, -float(kUiHeight), 0};
        move->to = TE::Vector3{0, 0, 0};
        move->duration = kTweenSeconds;
        move->SetEnabled(false);
        // The window is saved at the tween's start, so it does not show at its final place before
        // the move begins.
        made.window->GetTransform()->SetLocalPosition(move->from);
        Collector::StoreReference(&made.panel->moveTween, static_cast<Oxbel::UITweener*>(move));
    }
    else
    {
        auto* scale = b.AddScript<Oxbel::TweenScale>(made.window);
        // Small but not zero, so the window's transform can still be inverted.
        scale->from = TE::Vector3{0.01f, 0.01f, 1};
        scale->to = TE::Vector3{1, 1, 1};
        scale->duration = kTweenSeconds;
        scale->SetEnabled(false);
        made.window->GetTransform()->SetLocalScale(scale->from);
        Collector::StoreReference(&made.panel->scaleTween, static_cast<Oxbel::UITweener*>(scale));
    }
    // Window and Root each have their own active flag, and both must be switched on before the
    // window shows. The holder stays active, and with it the PopupPanel.
    made.window->SetActive(false);
    popupRoot->SetActive(false);
    return made;
}

// Makes the popup, of the growing kind, and connects its parts to a message script that the caller
// has already made. Title and message start empty.
bool UiWriter::AddMessagePopup(Game::MessagePopup* message, int depth, int messageWidth)
{
    Popup popup = AddPopup("MessagePopup", depth, false, 220);
    if (message == nullptr || popup.holder == nullptr)
        return false;
    Oxbel::UILabel* title = Label(popup.window, "Title", "", {0, 80, 260, 20}, 2);
    // The message wraps inside the window, kept clear of its edges, up to three lines.
    Oxbel::UILabel* text = Label(popup.window, "Message", "", {0, 28, std::min(messageWidth, kWindowWidth - 2 * kTextMargin), 60}, 2);
    if (text != nullptr)
        text->maxLineCount = 3;
    TE::GameObject* gridObject = Node("Buttons", 0, -50, popup.window);
    auto* grid = b.AddScript<Oxbel::UIGrid>(gridObject);
    // Both buttons start from the same position; spacing them is left to the grid.
    TE::GameObject* yes = Button(gridObject, "Yes", "Yes", nullptr, Box(0, 0), 2, message, "Yes");
    TE::GameObject* no = Button(gridObject, "No", "No", nullptr, Box(0, 0), 2, message, "No");
    // Everything is checked before the first reference is stored, so a part that fails here leaves
    // the message script's fields as they were.
    if (title == nullptr || text == nullptr || grid == nullptr || yes == nullptr || no == nullptr)
        return false;
    // Cells are 12 units wider than a button, which leaves a gap of 12 between neighbours.
    grid->cellWidth = float(kButtonWidth + 12);
    grid->cellHeight = float(kButtonHeight);
    grid->pivot = kCentre;
    grid->hideInactive = true;
    Collector::StoreReference(&message->popup, popup.panel);
    Collector::StoreReference(&message->titleLabel, title);
    Collector::StoreReference(&message->messageLabel, text);
    Collector::StoreReference(&message->buttonGrid, grid);
    Collector::StoreReference(&message->yesButton, yes);
    Collector::StoreReference(&message->noButton, no);
    return true;
}

// The columns are centred boxes placed around the row's middle. Name at -10 with width 90 spans
// -55 to 35, and Level at 70 with width 70 spans 35 to 105, so the two just touch; widening one
// means moving the other. Time shares Level's column, 18 units lower.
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

// Camera and root get the same x, so the view is centred on the root wherever the UI is placed.
bool UiWriter::CameraAndRoot(float x)
{
    TE::GameObject* cameraObject = b.AddGameObject("UICamera", Vector3f(x, 0, -10), {"Camera"});
    cameraObject->SetLayer(GameNames::kLayerUI);
    auto* camera = cameraObject->GetComponent<TE::Camera>();
    camera->SetOrthographic(true);
    // Half the view's height, so the camera sees from -1 to 1 around the root.
    camera->SetOrthographicSize(1.0f);
    // Clears depth only, which keeps the picture of the cameras drawn before it; a camera meant to
    // lie under the UI needs a depth below 1.
    camera->SetClearFlags(TE::CameraClearFlags::Depth);
    camera->SetDepth(1.0f);
    // The mask has one bit for each layer: layer 5, for example, would give 32.
    camera->SetCullingMask(1 << GameNames::kLayerUI);
    auto* events = b.AddScript<Oxbel::UICamera>(cameraObject);
    root = b.AddGameObject("UIRoot", Vector3f(x, 0, 0));
    root->SetLayer(GameNames::kLayerUI);
    auto* uiRoot = b.AddScript<Oxbel::UIRoot>(root);
    if (events == nullptr || uiRoot == nullptr)
    {
        error = "the UI camera or root could not be made";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    uiRoot->scaling = int32_t(Oxbel::UIRoot::Scaling::DesignSize);
    uiRoot->designWidth = kUiWidth;
    uiRoot->designHeight = kUiHeight;
    // Only the height is fitted, so the width in view follows the screen's shape. kBackdropWidth
    // relies on this; fitting the width as well would call for another backdrop size.
    uiRoot->fitDesignHeight = true;
    uiRoot->fitDesignWidth = false;
    return true;
}
} // namespace GameBoard
