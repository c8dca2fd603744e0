// The ui-taps kit scene: the kit's touch UI under a replayed finger. A kit camera of one pixel a
// unit carries a UI camera that finds items by 2-D point tests; the UI manager (made by the first
// item that starts) reads the finger.
// Each control's UI item has a 2-D box collider over its looks, sprites of one colour each:
// - a toggle button, stored off (grey); a tap turns it on (yellow);
// - a group of three radio buttons (off purple, on cyan), the first chosen; a tap on the third
//   chooses it and turns the first off;
// - a drop-down menu (an orange face) over "R", "G", "B", "R" selected, its label beside the face.
//   The font draws each glyph in its own colour, so a probe reads the texts. A press on the face
//   unfolds the entries below it, the selected one lit (white, the others teal), each with its
//   label; the press on the "B" entry lights it instead, and its tap folds the column and the
//   menu's label shows "B".
// Every tap's finger goes down before one tick and up before the next. The probes check each
// look in the frame before the tap's effect and in the frame that first shows it (README.md:
// which frame shows a tick's input), and that the looks not tapped stay as they were.

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownMenu.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButton.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButtonGroup.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownHoverButton.h"
#include "Tools/SpriteKitScene/KitFont.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <iterator>
#include <tuple>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 1.0f, kTexelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

// The looks: one region of one colour each, side by side on the sprite page.
enum Look
{
    kSwitchOff,
    kSwitchOn,
    kRadioOff,
    kRadioOn,
    kMenuFace,
    kEntryUp,
    kEntryLit,
    kLookCount
};
constexpr int kButtonSize = 12, kEntryWidth = 12, kEntryHeight = 10;
const KitSpriteRegion kRegions[kLookCount] = {
    {"switch off", 0, 0, kButtonSize, kButtonSize}, {"switch on", 12, 0, kButtonSize, kButtonSize},
    {"radio off", 24, 0, kButtonSize, kButtonSize}, {"radio on", 36, 0, kButtonSize, kButtonSize},
    {"menu face", 48, 0, kButtonSize, kButtonSize}, {"entry up", 60, 0, kEntryWidth, kEntryHeight},
    {"entry lit", 72, 0, kEntryWidth, kEntryHeight},
};
constexpr KitTexel kLookColours[kLookCount] = {
    {90, 90, 90, 255}, {240, 200, 40, 255}, {120, 60, 140, 255}, {40, 200, 220, 255}, {230, 120, 30, 255}, {60, 110, 90, 255}, {250, 250, 250, 255},
};
constexpr int kSpritePageWidth = 84, kSpritePageHeight = kButtonSize;

// The glyph page: "R" red, "G" green, "B" blue, each a solid 5 x 8 cell advancing 6.
const KitGlyphRow kGlyphs = {"RGB", 5, 8, 6};
constexpr KitTexel kGlyphColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
constexpr int kEntryCount = 3;
constexpr int kInitialEntry = 0, kChosenEntry = 2;

// Where things are (world units, a unit a pixel; the camera at the origin).
constexpr float kSwitchX = -50.0f, kSwitchY = 30.0f;
constexpr float kRadioX = -50.0f, kRadioY = -10.0f, kRadioStep = 16.0f;
constexpr int kRadioCount = 3, kInitialRadio = 0, kTappedRadio = 2;
constexpr float kMenuX = 20.0f, kMenuY = 40.0f;
// The labels sit right of their looks; the entries below the face, a step apart.
constexpr float kLabelOffset = 14.0f;
constexpr float kMenuHeight = 14.0f, kEntryStep = 12.0f;

// The taps' ticks. Tick t's frame, whose updates see the touches delivered before it, is
// captured as frame t + 2 (README.md); a tap fires as its finger lifts, a tick after it went
// down, and a press as it goes down.
constexpr int kSwitchTick = 4, kRadioTick = 8, kUnfoldTick = 12, kChooseTick = 16;
constexpr int kFrameOfTick0 = 2;
constexpr int kSwitchShows = kSwitchTick + 1 + kFrameOfTick0, kRadioShows = kRadioTick + 1 + kFrameOfTick0;
// The press on the face unfolds the column; the press on an entry lights it, its tap chooses it.
constexpr int kUnfoldShows = kUnfoldTick + kFrameOfTick0, kEntryLitShows = kChooseTick + kFrameOfTick0, kChosenShows = kChooseTick + 1 + kFrameOfTick0;
constexpr int kFrames = kChosenShows + 1;

KitTexel SpriteTexel(int x, int /*y*/)
{
    for (int look = 0; look < kLookCount; ++look)
        if (x >= kRegions[look].x && x < kRegions[look].x + kRegions[look].width)
            return kLookColours[look];
    return {0, 0, 0, 0};
}

KitTexel GlyphTexel(int x, int /*y*/)
{
    return kGlyphColours[x / kGlyphs.cellWidth];
}

float RadioX(int i) { return kRadioX + kRadioStep * float(i); }
float EntryY(int i) { return kMenuY - kMenuHeight - kEntryStep * float(i); }

// A game object with a UI item and its box collider of w x h units; null when one cannot be made.
TE::GameObject* AddItemObject(KitSceneBuilder& builder, const char* name, const Vector3f& position, float w, float h, TE::GameObject* parent,
                              Pennaro::pnroUIItem*& item)
{
    TE::GameObject* object = builder.AddGameObject(name, position, {}, parent);
    item = builder.AddScript<Pennaro::pnroUIItem>(object);
    return item != nullptr && builder.AddBoxCollider2D(object, w, h) ? object : nullptr;
}

// The look's sprite as a child at the object's centre, active when shown.
TE::GameObject* AddLook(KitSceneBuilder& builder, Pennaro::pnroSpriteCollectionData* collection, Look look, TE::GameObject* parent, bool shown)
{
    Pennaro::pnroSprite* sprite = builder.AddSprite(kRegions[look].name, collection, look, Vector3f(0, 0, 0), parent);
    if (sprite == nullptr)
        return nullptr;
    TE::GameObject* object = sprite->GetGameObject();
    object->SetActive(shown);
    return object;
}

// A toggle button with its two looks; null when a part cannot be made.
Pennaro::pnroUIToggleButton* AddToggle(KitSceneBuilder& builder, Pennaro::pnroSpriteCollectionData* collection, const char* name, float x, float y,
                                       Look offLook, Look onLook, bool on)
{
    Pennaro::pnroUIItem* item = nullptr;
    TE::GameObject* object = AddItemObject(builder, name, Vector3f(x, y, 0), kButtonSize, kButtonSize, nullptr, item);
    auto* toggle = object != nullptr ? builder.AddScript<Pennaro::pnroUIToggleButton>(object) : nullptr;
    TE::GameObject* off = toggle != nullptr ? AddLook(builder, collection, offLook, object, !on) : nullptr;
    TE::GameObject* onVisual = off != nullptr ? AddLook(builder, collection, onLook, object, on) : nullptr;
    if (onVisual == nullptr)
        return nullptr;
    Collector::StoreReference(&toggle->boundItem, item);
    Collector::StoreReference(&toggle->offVisual, off);
    Collector::StoreReference(&toggle->onVisual, onVisual);
    toggle->isOn = on;
    return toggle;
}

bool AddRadios(KitSceneBuilder& builder, Pennaro::pnroSpriteCollectionData* collection)
{
    auto* group = builder.AddScript<Pennaro::pnroUIToggleButtonGroup>(builder.AddGameObject("Radios", Vector3f(0, 0, 0)));
    if (group == nullptr)
        return false;
    auto* buttons = Tarnix::ArrayOf<Pennaro::pnroUIToggleButton*>::New(kRadioCount);
    Collector::StoreReference(&group->buttons, buttons);
    const char* const names[kRadioCount] = {"Radio 0", "Radio 1", "Radio 2"};
    for (int i = 0; i < kRadioCount; ++i)
    {
        Pennaro::pnroUIToggleButton* button = AddToggle(builder, collection, names[i], RadioX(i), kRadioY, kRadioOff, kRadioOn, i == kInitialRadio);
        if (button == nullptr)
            return false;
        Collector::StoreReference(&(*buttons)[i], button);
    }
    group->selectedIndex = kInitialRadio;
    return true;
}

// The menu's entry template: an item over an up and a lit look (the lit one shown while pressed
// and while hovered), its label beside them.
Pennaro::pnroUIDropDownItem* AddEntryTemplate(KitSceneBuilder& builder, Pennaro::pnroSpriteCollectionData* collection, Pennaro::pnroFontData& font,
                                              TE::GameObject* menu, std::string& error)
{
    Pennaro::pnroUIItem* item = nullptr;
    TE::GameObject* object = AddItemObject(builder, "Entry template", Vector3f(0, 0, 0), kEntryWidth, kEntryHeight, menu, item);
    auto* entry = object != nullptr ? builder.AddScript<Pennaro::pnroUIDropDownItem>(object) : nullptr;
    auto* button = entry != nullptr ? builder.AddScript<Pennaro::pnroUIUpDownHoverButton>(object) : nullptr;
    TE::GameObject* up = button != nullptr ? AddLook(builder, collection, kEntryUp, object, true) : nullptr;
    TE::GameObject* lit = up != nullptr ? AddLook(builder, collection, kEntryLit, object, false) : nullptr;
    Pennaro::pnroTextMesh* label = lit != nullptr ? AddKitText(builder, "Entry label", font, "", false, Vector3f(kLabelOffset, 0, 0), object, error) : nullptr;
    if (label == nullptr)
    {
        error = error.empty() ? "the drop-down entry could not be made" : error;
        return nullptr;
    }
    Collector::StoreReference(&entry->boundItem, item);
    Collector::StoreReference(&entry->label, label);
    entry->entryHeight = kEntryStep;
    Collector::StoreReference(&button->boundItem, item);
    Collector::StoreReference(&button->upVisual, up);
    Collector::StoreReference(&button->downVisual, lit);
    Collector::StoreReference(&button->hoverVisual, lit);
    return entry;
}

bool AddMenu(KitSceneBuilder& builder, Pennaro::pnroSpriteCollectionData* collection, Pennaro::pnroFontData& font, std::string& error)
{
    Pennaro::pnroUIItem* item = nullptr;
    TE::GameObject* object = AddItemObject(builder, "Menu", Vector3f(kMenuX, kMenuY, 0), kButtonSize, kButtonSize, nullptr, item);
    auto* menu = object != nullptr ? builder.AddScript<Pennaro::pnroUIDropDownMenu>(object) : nullptr;
    if (menu == nullptr || AddLook(builder, collection, kMenuFace, object, true) == nullptr)
    {
        error = "the drop-down menu could not be made";
        return false;
    }
    const char* const texts[kEntryCount] = {"R", "G", "B"};
    Pennaro::pnroTextMesh* label = AddKitText(builder, "Selection", font, texts[kInitialEntry], false, Vector3f(kLabelOffset, 0, 0), object, error);
    Pennaro::pnroUIDropDownItem* entryTemplate = label != nullptr ? AddEntryTemplate(builder, collection, font, object, error) : nullptr;
    if (entryTemplate == nullptr)
        return false;
    Collector::StoreReference(&menu->boundItem, item);
    Collector::StoreReference(&menu->selectionLabel, label);
    Collector::StoreReference(&menu->entryTemplate, entryTemplate);
    menu->menuHeight = kMenuHeight;
    auto* initial = Tarnix::ArrayOf<Tarnix::String*>::New(kEntryCount);
    for (int i = 0; i < kEntryCount; ++i)
        Collector::StoreReference(&(*initial)[i], Tarnix::String::New(texts[i]));
    Collector::StoreReference(&menu->initialEntries, initial);
    menu->initialIndex = kInitialEntry;
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    Pennaro::pnroCamera* camera = builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    // The UI manager is made by the first item that starts, as for a game that places none.
    auto* uiCamera = camera != nullptr ? builder.AddScript<Pennaro::pnroUICamera>(camera->GetGameObject()) : nullptr;
    if (uiCamera == nullptr)
    {
        error = "the UI camera could not be added";
        return false;
    }
    uiCamera->rayCastKind = Pennaro::pnroRayCastKind::PhysicsPoint2D;
    Texture2D* spritePage = builder.AddAtlasPage("look page", kSpritePageWidth, kSpritePageHeight, &SpriteTexel, error);
    Material* spriteMaterial = spritePage != nullptr ? builder.AddMaterial("look page", *spritePage, KitShader::UnlitTexture, error) : nullptr;
    Texture2D* glyphPage = spriteMaterial != nullptr ? builder.AddAtlasPage("glyph page", kGlyphs.PageWidth(), kGlyphs.cellHeight, &GlyphTexel, error) : nullptr;
    Material* glyphMaterial = glyphPage != nullptr ? builder.AddMaterial("glyph page", *glyphPage, KitShader::Sprites, error) : nullptr;
    Pennaro::pnroFontData* font = glyphMaterial != nullptr ? AddKitFont(builder, "Font", *glyphMaterial, kGlyphs, error) : nullptr;
    if (font == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* collection =
        builder.AddCollection("looks", *spriteMaterial, *spritePage, kTexelsPerUnit, {std::begin(kRegions), std::end(kRegions)});
    if (collection == nullptr || AddToggle(builder, collection, "Switch", kSwitchX, kSwitchY, kSwitchOff, kSwitchOn, false) == nullptr ||
        !AddRadios(builder, collection))
    {
        error = "a toggle button could not be made";
        return false;
    }
    return AddMenu(builder, collection, *font, error);
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches;
    AddKitTap(touches, kSwitchTick, kView, kSwitchX, kSwitchY);
    AddKitTap(touches, kRadioTick, kView, RadioX(kTappedRadio), kRadioY);
    AddKitTap(touches, kUnfoldTick, kView, kMenuX, kMenuY);
    AddKitTap(touches, kChooseTick, kView, kMenuX, EntryY(kChosenEntry));
    return touches;
}

// The probes of a look's sprite at (x, y) in frame.
void AddLookProbes(std::vector<KitProbe>& probes, int frame, const std::string& what, float x, float y, Look look)
{
    AddRegionProbes(probes, frame, "frame " + std::to_string(frame) + ": " + what, kView, x, y, kRegions[look], kTexelsPerUnit, &SpriteTexel, kBackground);
}

// A one-glyph label centred at (x, y): its middle and corners in the glyph's colour, the pixels
// beside it background; no glyph shows background over the whole box.
void AddLabelProbes(std::vector<KitProbe>& probes, int frame, const std::string& what, float x, float y, int glyph)
{
    const std::string when = "frame " + std::to_string(frame) + ": " + what;
    const int width = kGlyphs.advance;
    const int left = KitPixelX(kView, x) - width / 2, bottom = KitPixelY(kView, y) - kGlyphs.cellHeight / 2;
    const int right = left + kGlyphs.cellWidth, top = bottom + kGlyphs.cellHeight;
    const KitTexel shown = glyph >= 0 ? kGlyphColours[glyph] : kBackground;
    const std::string drawn = glyph >= 0 ? std::string(" \"") + kGlyphs.glyphs[glyph] + "\"" : " (none: background)";
    for (const auto& [px, py, where] : {std::tuple{left + 2, bottom + 4, "middle"}, {left, bottom, "lower left"}, {right - 1, top - 1, "upper right"}})
        probes.push_back({frame, px, py, shown.r, shown.g, shown.b, shown.a, 0, when + " " + where + drawn});
    probes.push_back({frame, left - 1, bottom + 4, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, when + " left of it (background)"});
    probes.push_back({frame, right, bottom + 4, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, when + " right of it (background)"});
}

// The column of entries in frame: each entry's look (the lit one lit) and label, or background
// where the column is folded.
void AddColumnProbes(std::vector<KitProbe>& probes, int frame, int lit)
{
    for (int i = 0; i < kEntryCount; ++i)
    {
        const std::string what = std::string("entry \"") + kGlyphs.glyphs[i] + "\"";
        const float y = EntryY(i);
        if (lit < 0)
        {
            probes.push_back({frame, KitPixelX(kView, kMenuX), KitPixelY(kView, y), kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0,
                              "frame " + std::to_string(frame) + ": " + what + " folded (background)"});
            AddLabelProbes(probes, frame, what + "'s label folded", kMenuX + kLabelOffset, y, -1);
            continue;
        }
        AddLookProbes(probes, frame, what + (i == lit ? " lit" : " up"), kMenuX, y, i == lit ? kEntryLit : kEntryUp);
        AddLabelProbes(probes, frame, what + "'s label", kMenuX + kLabelOffset, y, i);
    }
}

// Every control's looks in frame, as the taps before it left them.
void AddFrameProbes(std::vector<KitProbe>& probes, int frame)
{
    AddLookProbes(probes, frame, "switch", kSwitchX, kSwitchY, frame >= kSwitchShows ? kSwitchOn : kSwitchOff);
    const int radio = frame >= kRadioShows ? kTappedRadio : kInitialRadio;
    for (int i = 0; i < kRadioCount; ++i)
        AddLookProbes(probes, frame, "radio " + std::to_string(i), RadioX(i), kRadioY, i == radio ? kRadioOn : kRadioOff);
    AddLookProbes(probes, frame, "menu face", kMenuX, kMenuY, kMenuFace);
    const bool chosen = frame >= kChosenShows;
    AddLabelProbes(probes, frame, "menu label", kMenuX + kLabelOffset, kMenuY, chosen ? kChosenEntry : kInitialEntry);
    const bool unfolded = frame >= kUnfoldShows && !chosen;
    AddColumnProbes(probes, frame, !unfolded ? -1 : frame >= kEntryLitShows ? kChosenEntry : kInitialEntry);
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // Each change in the frame that first shows it and in the frame before; every look in each.
    for (int shows : {kSwitchShows, kRadioShows, kUnfoldShows, kEntryLitShows, kChosenShows})
        for (int frame : {shows - 1, shows})
            if (probes.empty() || probes.back().frame < frame)
                AddFrameProbes(probes, frame);
    AddFrameProbes(probes, kFrames);
    return probes;
}
} // namespace

extern const KitScene kUITapsScene = {
    "ui-taps",
    "a replayed finger taps a toggle button, a radio button of a group and a drop-down entry; each look changes in the frame after its tap",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches,
};
