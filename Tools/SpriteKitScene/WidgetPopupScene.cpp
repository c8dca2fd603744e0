// The widget-popup kit scene: a popup list, a typed field and a language switch driven by a
// replayed finger, the on-screen keyboard and a pad (320 x 480, an orthographic camera of size 1
// with the event camera in UI2D under a root of the screen's height, a widget unit a pixel). One
// panel holds:
// - a popup list of "Red", "Green" and "Blue" on a swatch, its change entry setting a label to the
//   current selection;
// - an input field (a swatch, its label over it) whose submit entry sets a second label's text to
//   the field's value;
// - a label localised by the key "Title" and a language selection (a popup list whose change
//   entry also shows its value on a label) over the two-language table "Localization", stored as
//   a text resource;
// - two buttons with key navigation, the upper selected at start, each turning to its hover
//   colour at once.
// Every text is in a block font whose glyphs are each a 5 x 7 cell of one colour of their own, so
// a pixel in a glyph's cell tells which glyph shows there. The replay taps the popup (the list
// unfolds below it), taps "Blue" (the list folds, the label shows "Blue"), taps the field (the
// keyboard opens), types "Ann" and presses done (the second label shows "Ann"), opens the
// language list and taps "German" (the localised label turns from "Hello" to "Hallo"), taps the
// upper button (the controller goes on from the last object selected that has key navigation,
// else the language list would keep it), connects a pad and pushes its stick down (the hover
// moves to the lower button). Each change is probed in the frame that first shows it and in the
// frame before.

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/interaction/UIKeyNavigation.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/localisation/UILanguageSelection.h"
#include "Scripts/Kits/Oxbel/localisation/UILocalize.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetFont.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <cstring>
#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 320, kHeight = 480;
constexpr KitTexel kBackground = {20, 24, 36, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};

// The block font: glyph n fills cell n of the page's one row, in a colour of its own.
constexpr const char* kGlyphs = " RedGrnBluAHoaEgishm";
constexpr int kGlyphCount = 20;
static_assert(sizeof(" RedGrnBluAHoaEgishm") == kGlyphCount + 1);
constexpr int kCellWidth = 5, kCellHeight = 7, kAdvance = 6, kLineHeight = 8;
constexpr int kPageHeight = kLineHeight;
constexpr KitWidgetGlyphs kFont{kGlyphs, kCellWidth, kCellHeight, kAdvance, kLineHeight};

// Glyph n's colour: hues 19 apart round the wheel, none grey, none the background's.
KitTexel GlyphColour(char glyph)
{
    const char* at = std::strchr(kGlyphs, glyph);
    const int n = at != nullptr && glyph != '\0' ? int(at - kGlyphs) : 0;
    const int hue = (n * 360 / kGlyphCount) % 360, sector = hue / 60, f = (hue % 60) * 255 / 60;
    const uint8_t hi = 255, lo = 60, up = uint8_t(lo + (hi - lo) * f / 255), down = uint8_t(hi - (hi - lo) * f / 255);
    switch (sector)
    {
    case 0: return {hi, up, lo, 255};
    case 1: return {down, hi, lo, 255};
    case 2: return {lo, hi, up, 255};
    case 3: return {lo, down, hi, 255};
    case 4: return {up, lo, hi, 255};
    default: return {hi, lo, down, 255};
    }
}

KitTexel PageTexel(int x, int y)
{
    const int cell = x / kAdvance, column = x % kAdvance, row = kPageHeight - 1 - y;
    if (cell >= kGlyphCount || column >= kCellWidth || row >= kCellHeight || kGlyphs[cell] == ' ')
        return {0, 0, 0, 0};
    return GlyphColour(kGlyphs[cell]);
}

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

// The two-language table the language selection lists and the localised label reads.
constexpr const char* kTable = "KEY,English,German\nTitle,Hello,Hallo\n";

// The layout, in widget units (pixels) from the screen's centre: swatches by their centres,
// labels by their top left corners.
constexpr KitTexel kFaceColour = {70, 80, 100, 255};
constexpr KitTexel kListColour = {40, 44, 60, 255}, kHighlightColour = {90, 70, 40, 255};
constexpr KitTexel kNormal = {51, 102, 204, 255}, kHover = {255, 153, 0, 255};
constexpr int kPopupWidth = 100, kPopupHeight = 16;
constexpr float kColourPopupX = -60, kColourPopupY = 200;
constexpr float kValueX = 10, kValueY = 204;
constexpr float kFieldX = -60, kFieldY = 120;
// The field's label, from the field's centre: 4 in from its left edge, 4 up.
constexpr float kTypedX = -kPopupWidth / 2 + 4, kTypedY = 4;
constexpr float kSubmittedX = 10, kSubmittedY = 124;
constexpr float kTitleX = -106, kTitleY = 64;
constexpr float kLanguagePopupX = -60, kLanguagePopupY = 20;
constexpr float kLanguageX = 10, kLanguageY = 24;
constexpr float kButtonX = 0, kUpperY = -80, kLowerY = -120;
constexpr int kButtonWidth = 80, kButtonHeight = 24;
// The popup list's own layout below its popup (its defaults: padding 4 all round, no border, no
// overlap): the items' labels from 4 right of the popup's left edge and 4 below its bottom, a row
// of the text's 8 and the padding's 4 each.
constexpr float kItemInset = 4, kRowHeight = kLineHeight + 4;

// The replay. Tick t's frame is captured as frame t + 2, and a tap delivered before tick t (its
// lift before t + 1) clicks in frame t + 3 (README.md); a list's item is chosen as it is pressed,
// in frame t + 2. The other lines reach the updates of frame t + 2 as touches do: the typed text,
// done and the pad's stick show there.
constexpr int kOpenColoursTick = 4, kChooseBlueTick = 12, kFieldTick = 20, kTypeTick = 26, kDoneTick = 30;
constexpr int kOpenLanguagesTick = 36, kChooseGermanTick = 44, kUpperTick = 50, kConnectTick = 54, kStickTick = 58, kStickBackTick = 62;
constexpr int kFrames = 66;

TE::Color ColourOf(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, 1.0f};
}

Oxbel::UILabel* AddLabel(KitSceneBuilder& builder, TE::GameObject* parent, Oxbel::UIFontAsset* font, const char* name, const char* text, float x, float y,
                         int depth)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    auto* label = builder.AddScript<Oxbel::UILabel>(object);
    if (label == nullptr)
        return nullptr;
    Collector::StoreReference(&label->fontRef, static_cast<TE::Object*>(font));
    Collector::StoreReference(&label->text, Tarnix::String::New(text));
    label->width = 90;
    label->height = 10;
    label->fontSize = kLineHeight;
    label->overflowMethod = 1;
    label->pivot = 0;
    label->maxLineCount = 1;
    label->depth = depth;
    label->color = {1, 1, 1, 1};
    return label;
}

Game::WidgetSwatch* AddSwatch(KitSceneBuilder& builder, TE::GameObject* parent, const char* name, float x, float y, int w, int h, KitTexel colour,
                              TE::Material* material)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    auto* swatch = builder.AddScript<Game::WidgetSwatch>(object);
    if (swatch == nullptr || !builder.AddBoxCollider2D(object, float(w), float(h)))
        return nullptr;
    swatch->width = w;
    swatch->height = h;
    swatch->depth = 1;
    swatch->color = ColourOf(colour);
    Collector::StoreReference(&swatch->material, material);
    return swatch;
}

// The atlas of the lists' background and highlight: both the white page whole, tinted.
Oxbel::UIAtlasAsset* AddLooks(KitSceneBuilder& builder, TE::Material* material)
{
    auto* atlas = builder.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&atlas->material, material);
    for (const char* name : {"list", "highlight"})
    {
        Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
        Collector::StoreReference(&sprite->name, Tarnix::String::New(name));
        sprite->SetRect(0, 0, 2, 2);
        atlas->sprites->Add(sprite);
    }
    return atlas;
}

Oxbel::UIPopupList* AddPopup(KitSceneBuilder& builder, TE::GameObject* parent, const char* name, float x, float y, Oxbel::UIFontAsset* font,
                             Oxbel::UIAtlasAsset* looks, TE::Material* material, Oxbel::UILabel* shows)
{
    Game::WidgetSwatch* face = AddSwatch(builder, parent, name, x, y, kPopupWidth, kPopupHeight, kFaceColour, material);
    auto* popup = face != nullptr ? builder.AddScript<Oxbel::UIPopupList>(face->GetGameObject()) : nullptr;
    if (popup == nullptr || shows == nullptr)
        return nullptr;
    Collector::StoreReference(&popup->glyphFont, static_cast<TE::Object*>(font));
    Collector::StoreReference(&popup->spriteAtlas, static_cast<TE::Object*>(looks));
    Collector::StoreReference(&popup->backgroundSpriteName, Tarnix::String::New("list"));
    Collector::StoreReference(&popup->highlightSpriteName, Tarnix::String::New("highlight"));
    popup->textSize = kLineHeight;
    popup->backgroundColor = ColourOf(kListColour);
    popup->highlightColor = ColourOf(kHighlightColour);
    popup->placement = int32_t(Oxbel::UIPopupList::Placement::Below);
    popup->animated = false;
    popup->onChange->Add(Oxbel::EventDelegate::New(shows, Tarnix::String::New("SetCurrentSelection")));
    return popup;
}

Oxbel::UIButton* AddButton(KitSceneBuilder& builder, TE::GameObject* parent, const char* name, float y, TE::Material* material, bool first)
{
    Game::WidgetSwatch* face = AddSwatch(builder, parent, name, kButtonX, y, kButtonWidth, kButtonHeight, kNormal, material);
    TE::GameObject* object = face != nullptr ? face->GetGameObject() : nullptr;
    auto* button = object != nullptr ? builder.AddScript<Oxbel::UIButton>(object) : nullptr;
    auto* keys = button != nullptr ? builder.AddScript<Oxbel::UIKeyNavigation>(object) : nullptr;
    if (keys == nullptr)
        return nullptr;
    Collector::StoreReference(&button->tweenTarget, object);
    button->hover = ColourOf(kHover);
    button->pressed = ColourOf(kHover);
    button->duration = 0.0f;
    keys->selectAtStart = first;
    return button;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = AddKitWidgetCamera(builder, kBackground);
    auto* events = builder.AddScript<Oxbel::UICamera>(cameraObject);
    Oxbel::UIFontAsset* font = events != nullptr ? AddKitWidgetFontPage(builder, kFont, &PageTexel, error) : nullptr;
    Texture2D* white = font != nullptr ? builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error) : nullptr;
    Material* swatchMaterial = white != nullptr ? builder.AddMaterial("swatches", *white, KitShader::Widgets, error) : nullptr;
    if (swatchMaterial == nullptr)
    {
        if (error.empty())
            error = "the event camera could not be added";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    auto* material = static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(swatchMaterial));
    Oxbel::UIAtlasAsset* looks = AddLooks(builder, material);
    builder.AddTextResource("Localization", kTable);

    TE::GameObject* rootObject = builder.AddGameObject("Root", Vector3f(0, 0, 0));
    auto* root = builder.AddScript<Oxbel::UIRoot>(rootObject);
    TE::GameObject* panelObject = builder.AddGameObject("Form", Vector3f(0, 0, 0), {}, rootObject);
    auto* panel = builder.AddScript<Oxbel::UIPanel>(panelObject);
    if (root == nullptr || panel == nullptr)
    {
        error = "the root or the panel could not be added";
        return false;
    }
    root->scaling = int32_t(Oxbel::UIRoot::Scaling::ScreenHeight);
    root->minHeight = kHeight;

    // The colour list and the label showing its choice.
    Oxbel::UILabel* value = AddLabel(builder, panelObject, font, "Colour", "", kValueX, kValueY, 2);
    Oxbel::UIPopupList* colours = AddPopup(builder, panelObject, "Colours", kColourPopupX, kColourPopupY, font, looks, material, value);
    // The field, its label over it, and the label its submit sets.
    Game::WidgetSwatch* field = AddSwatch(builder, panelObject, "Field", kFieldX, kFieldY, kPopupWidth, kPopupHeight, kFaceColour, material);
    Oxbel::UILabel* typed = field != nullptr ? AddLabel(builder, field->GetGameObject(), font, "Typed", "", kTypedX, kTypedY, 2) : nullptr;
    auto* input = typed != nullptr ? builder.AddScript<Oxbel::UIInput>(field->GetGameObject()) : nullptr;
    Oxbel::UILabel* submitted = AddLabel(builder, panelObject, font, "Submitted", "", kSubmittedX, kSubmittedY, 2);
    // The localised label, the language list and the label showing its choice.
    Oxbel::UILabel* title = AddLabel(builder, panelObject, font, "Title", "", kTitleX, kTitleY, 2);
    auto* localize = title != nullptr ? builder.AddScript<Oxbel::UILocalize>(title->GetGameObject()) : nullptr;
    Oxbel::UILabel* language = AddLabel(builder, panelObject, font, "Language", "", kLanguageX, kLanguageY, 2);
    Oxbel::UIPopupList* languages = AddPopup(builder, panelObject, "Languages", kLanguagePopupX, kLanguagePopupY, font, looks, material, language);
    auto* selection = languages != nullptr ? builder.AddScript<Oxbel::UILanguageSelection>(languages->GetGameObject()) : nullptr;
    Oxbel::UIButton* upper = AddButton(builder, panelObject, "Upper", kUpperY, material, true);
    Oxbel::UIButton* lower = AddButton(builder, panelObject, "Lower", kLowerY, material, false);
    if (colours == nullptr || input == nullptr || submitted == nullptr || localize == nullptr || selection == nullptr || upper == nullptr || lower == nullptr)
    {
        error = "a widget could not be added";
        return false;
    }
    for (const char* item : {"Red", "Green", "Blue"})
        colours->items->Add(Tarnix::String::New(item));
    Collector::StoreReference(&localize->key, Tarnix::String::New("Title"));
    Collector::StoreReference(&input->label, typed);
    // Submit sets the second label's text to the field's value.
    Oxbel::EventDelegate* copy = Oxbel::EventDelegate::New(submitted, Tarnix::String::New("set_text"));
    Tarnix::ArrayOf<Oxbel::EventDelegateParameter*>* parameters = copy->GetParameters();
    if (parameters == nullptr || parameters->GetLength() != 1)
    {
        error = "the label's text setter takes no one argument";
        return false;
    }
    Collector::StoreReference(&parameters->Data()[0]->source, static_cast<TE::Object*>(input));
    Collector::StoreReference(&parameters->Data()[0]->memberName, Tarnix::String::New("value"));
    input->onSubmit->Add(copy);
    return true;
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches;
    const float firstItem = kColourPopupY - kPopupHeight / 2 - kItemInset;
    const float itemX = kColourPopupX - kPopupWidth / 2 + kItemInset + 6;
    AddKitTap(touches, kOpenColoursTick, kView, kColourPopupX + 30, kColourPopupY);
    AddKitTap(touches, kChooseBlueTick, kView, itemX, firstItem - 2 * kRowHeight - 4);
    AddKitTap(touches, kFieldTick, kView, kFieldX + 30, kFieldY);
    AddKitTap(touches, kOpenLanguagesTick, kView, kLanguagePopupX + 30, kLanguagePopupY);
    const float firstLanguage = kLanguagePopupY - kPopupHeight / 2 - kItemInset;
    AddKitTap(touches, kChooseGermanTick, kView, itemX, firstLanguage - kRowHeight - 4);
    AddKitTap(touches, kUpperTick, kView, kButtonX + 30, kUpperY);
    return touches;
}

std::vector<KitInputLine> InputLines()
{
    return {{kTypeTick, "text Ann"},
            {kDoneTick, "keyboard done"},
            {kConnectTick, "pad 0 connect"},
            {kStickTick, "pad 0 stick left 0 -1"},
            {kStickBackTick, "pad 0 stick left 0 0"}};
}

KitProbe At(int frame, float x, float y, KitTexel t, const std::string& what)
{
    return {frame, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, 1, "frame " + std::to_string(frame) + ": " + what};
}

// A top-left label's glyph cells at (x, y) in a frame: each glyph of text in its colour, or the
// colour under them for an empty text of text's length.
void AddText(std::vector<KitProbe>& probes, int frame, float x, float y, const std::string& text, const std::string& what, const KitTexel* under = nullptr)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const KitTexel colour = under != nullptr ? *under : GlyphColour(text[i]);
        const std::string shown = under != nullptr ? "nothing" : std::string("its ") + text[i];
        probes.push_back(At(frame, x + float(kAdvance * i) + 2.0f, y - 3.0f, colour, what + ": glyph " + std::to_string(i) + " " + shown));
    }
}

// The frame that first shows each change (README.md's ticks and frames; each found in the run).
constexpr int kListShows = kOpenColoursTick + 3, kBlueShows = kChooseBlueTick + 2;
constexpr int kTypedShows = kTypeTick + 2, kAnnShows = kDoneTick + 2, kLanguagesShow = kOpenLanguagesTick + 3, kGermanShows = kChooseGermanTick + 2;
constexpr int kHoverMoves = kStickTick + 2;

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const float itemLeft = kColourPopupX - kPopupWidth / 2 + kItemInset;
    const float firstItem = kColourPopupY - kPopupHeight / 2 - kItemInset;
    const char* items[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
    {
        const float y = firstItem - float(i) * kRowHeight;
        AddText(probes, kListShows - 1, itemLeft, y, items[i], std::string("no list before the tap, item ") + items[i], &kBackground);
        AddText(probes, kListShows, itemLeft, y, items[i], std::string("the unfolded list's ") + items[i]);
        AddText(probes, kBlueShows - 1, itemLeft, y, items[i], std::string("the list before the choice, ") + items[i]);
        AddText(probes, kBlueShows, itemLeft, y, items[i], std::string("the folded list's ") + items[i], &kBackground);
    }
    AddText(probes, kBlueShows - 1, kValueX, kValueY, "Blue", "the colour label before the choice", &kBackground);
    AddText(probes, kBlueShows, kValueX, kValueY, "Blue", "the colour label");
    AddText(probes, kTypedShows - 1, kFieldX + kTypedX, kFieldY + kTypedY, "Ann", "the field before the typing", &kFaceColour);
    AddText(probes, kTypedShows, kFieldX + kTypedX, kFieldY + kTypedY, "Ann", "the field's typed text");
    AddText(probes, kAnnShows - 1, kSubmittedX, kSubmittedY, "Ann", "the submitted label before done", &kBackground);
    AddText(probes, kAnnShows, kSubmittedX, kSubmittedY, "Ann", "the submitted label");
    AddText(probes, 3, kLanguageX, kLanguageY, "English", "the language label at the start");
    AddText(probes, 3, kTitleX, kTitleY, "Hello", "the title at the start");
    AddText(probes, kGermanShows - 1, kTitleX, kTitleY, "Hello", "the title before the choice");
    AddText(probes, kGermanShows, kTitleX, kTitleY, "Hallo", "the title in German");
    AddText(probes, kGermanShows - 1, kLanguageX, kLanguageY, "English", "the language label before the choice");
    AddText(probes, kGermanShows, kLanguageX, kLanguageY, "German", "the language label after the choice");
    const float languageLeft = kLanguagePopupX - kPopupWidth / 2 + kItemInset;
    const float firstLanguage = kLanguagePopupY - kPopupHeight / 2 - kItemInset;
    AddText(probes, kLanguagesShow - 1, languageLeft, firstLanguage, "English", "no language list before the tap", &kBackground);
    AddText(probes, kLanguagesShow, languageLeft, firstLanguage, "English", "the unfolded language list's first item");
    AddText(probes, kLanguagesShow, languageLeft, firstLanguage - kRowHeight, "German", "the unfolded language list's second item");
    // The buttons, probed off their centres.
    for (int frame : {3, kHoverMoves - 1})
    {
        probes.push_back(At(frame, kButtonX - 30, kUpperY, kNormal, "the upper button before the stick"));
        probes.push_back(At(frame, kButtonX - 30, kLowerY, kNormal, "the lower button before the stick"));
    }
    probes.push_back(At(kHoverMoves, kButtonX - 30, kUpperY, kNormal, "the upper button once the hover moved"));
    probes.push_back(At(kHoverMoves, kButtonX - 30, kLowerY, kHover, "the lower button hovered"));
    probes.push_back(At(kFrames, kButtonX - 30, kLowerY, kHover, "the lower button still hovered"));
    return probes;
}
} // namespace

extern const KitScene kWidgetPopupScene = {
    "widget-popup",
    "a popup list, a typed field and a language switch driven by a replayed finger, the on-screen keyboard and a pad",
    kFrames,
    kWidth,
    kHeight,
    &Write,
    &Probes,
    {},
    &Touches,
    false,
    false,
    &InputLines,
};
