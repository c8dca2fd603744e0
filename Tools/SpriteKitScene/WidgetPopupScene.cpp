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
// Every text is in DejaVu Sans baked at 16 pixels (KitBakedFont.h); the lists' highlight is drawn
// in the list's own colour, so each item's ink lies on one background. The replay taps the popup (the list
// unfolds below it), taps "Blue" (the list folds, the label shows "Blue"), taps the field (the
// keyboard opens), types "Ann" and presses done (the second label shows "Ann"), opens the
// language list and taps "German" (the localised label turns from "Hello" to "Hallo"), taps the
// upper button (the controller goes on from the last object selected that has key navigation,
// else the language list would keep it), connects a pad and pushes its stick down (the hover
// moves to the lower button). Each change is probed in the frame that first shows it and in the
// frame before: a text by its ink, the box of the baked glyphs' coverage at its pen's place, or
// none; "Hello" and "Hallo" also by a pixel that one's ink covers and the other's does not.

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
#include "Tools/SpriteKitScene/KitBakedFont.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 320, kHeight = 480;
constexpr KitTexel kBackground = {20, 24, 36, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

// The two-language table the language selection lists and the localised label reads.
constexpr const char* kTable = "KEY,English,German\nTitle,Hello,Hallo\n";

// The layout, in widget units (pixels) from the screen's centre: swatches by their centres,
// labels by their top left corners.
constexpr KitTexel kFaceColour = {70, 80, 100, 255};
constexpr KitTexel kListColour = {40, 44, 60, 255};
constexpr KitTexel kNormal = {51, 102, 204, 255}, kHover = {255, 153, 0, 255};
constexpr int kPopupWidth = 100, kPopupHeight = 24;
constexpr float kColourPopupX = -60, kColourPopupY = 210;
constexpr float kValueX = 10, kValueY = 218;
constexpr float kFieldX = -60, kFieldY = 120;
// The field's label, from the field's centre: 4 in from its left edge, 8 up.
constexpr float kTypedX = -kPopupWidth / 2 + 4, kTypedY = 8;
constexpr float kSubmittedX = 10, kSubmittedY = 128;
constexpr float kTitleX = -106, kTitleY = 64;
constexpr float kLanguagePopupX = -60, kLanguagePopupY = 20;
constexpr float kLanguageX = 10, kLanguageY = 28;
constexpr int kLabelWidth = 90, kLabelHeight = 20;
constexpr float kButtonX = 0, kUpperY = -80, kLowerY = -120;
constexpr int kButtonWidth = 80, kButtonHeight = 24;
// The popup list's own layout below its popup (its defaults: padding 4 all round, no border, no
// overlap): the items' labels from 4 right of the popup's left edge and 4 below its bottom, a row
// of the text's 16 and the padding's 4 each.
constexpr float kItemInset = 4, kRowHeight = kKitBakedSize + 4;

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
    label->width = kLabelWidth;
    label->height = kLabelHeight;
    label->fontSize = kKitBakedSize;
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
    popup->textSize = kKitBakedSize;
    popup->backgroundColor = ColourOf(kListColour);
    popup->highlightColor = ColourOf(kListColour);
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
    Oxbel::UIFontAsset* font = events != nullptr ? AddKitBakedFont(builder, error) : nullptr;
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
    AddKitTap(touches, kChooseBlueTick, kView, itemX, firstItem - 2 * kRowHeight - 8);
    AddKitTap(touches, kFieldTick, kView, kFieldX + 30, kFieldY);
    AddKitTap(touches, kOpenLanguagesTick, kView, kLanguagePopupX + 30, kLanguagePopupY);
    const float firstLanguage = kLanguagePopupY - kPopupHeight / 2 - kItemInset;
    AddKitTap(touches, kChooseGermanTick, kView, itemX, firstLanguage - kRowHeight - 8);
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

// Ink is any coverage of the glyphs, a little above the blend's rounding.
constexpr int kInkTolerance = 8;
constexpr KitTexel kWhite = {255, 255, 255, 255};

// The ink of a top-left label at (x, y) in a frame on the colour under it: the baked glyphs' box
// of the text, or none when shown is false; the area is the label's line, 20 rows under its top.
void AddText(std::vector<KitInkProbe>& probes, const BakedFont& face, int frame, float x, float y, const std::string& text, const std::string& what,
             KitTexel under, bool shown = true)
{
    const int penX = KitPixelX(kView, x), lineTop = KitPixelY(kView, y);
    const KitPixelRect area = {penX - 3, lineTop - kLabelHeight, kLabelWidth + 6, kLabelHeight};
    const KitPixelRect ink = shown ? KitBakedInk(face, text, penX, lineTop, kWhite, under, kInkTolerance) : KitPixelRect{0, 0, 0, 0};
    probes.push_back({frame, area, under, kInkTolerance, ink, "frame " + std::to_string(frame) + ": " + what + (shown ? ", \"" + text + "\"" : ", nothing")});
}

// A pixel of the label's line that the ink of one text covers and the other's does not, each
// probed alone in its frame: two texts of the same box told apart.
void AddTellApart(std::vector<KitInkProbe>& probes, const BakedFont& face, float x, float y, int frameA, const std::string& a, int frameB, const std::string& b,
                  KitTexel under, const std::string& what)
{
    const int penX = KitPixelX(kView, x), lineTop = KitPixelY(kView, y);
    KitPixelRect pixel;
    bool inA = false;
    if (KitBakedTellApart(face, a, b, penX, lineTop, kLabelWidth, kLabelHeight, kWhite, under, kInkTolerance, &pixel, &inA))
    {
        const KitPixelRect none = {0, 0, 0, 0};
        probes.push_back({frameA, pixel, under, kInkTolerance, inA ? pixel : none, "frame " + std::to_string(frameA) + ": " + what + ", \"" + a + "\"'s pixel"});
        probes.push_back({frameB, pixel, under, kInkTolerance, inA ? none : pixel, "frame " + std::to_string(frameB) + ": " + what + ", \"" + b + "\"'s pixel"});
        return;
    }
    // Nothing tells them apart: a box outside its own area, which no frame can show.
    probes.push_back({frameA, {0, 0, 1, 1}, under, 0, {1, 1, 1, 1}, what + ": no pixel tells \"" + a + "\" from \"" + b + "\""});
}

// The frame that first shows each change (README.md's ticks and frames; each found in the run).
constexpr int kListShows = kOpenColoursTick + 3, kBlueShows = kChooseBlueTick + 2;
constexpr int kTypedShows = kTypeTick + 2, kAnnShows = kDoneTick + 2, kLanguagesShow = kOpenLanguagesTick + 3, kGermanShows = kChooseGermanTick + 2;
constexpr int kHoverMoves = kStickTick + 2;

std::vector<KitInkProbe> InkProbes()
{
    std::string error;
    const BakedFont* face = KitBakedFace(error);
    if (face == nullptr)
        // A box outside its own area, which no frame can show: the check fails with the reason.
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the baked font: " + error}};
    std::vector<KitInkProbe> probes;
    const float itemLeft = kColourPopupX - kPopupWidth / 2 + kItemInset;
    const float firstItem = kColourPopupY - kPopupHeight / 2 - kItemInset;
    const char* items[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
    {
        const float y = firstItem - float(i) * kRowHeight;
        AddText(probes, *face, kListShows - 1, itemLeft, y, items[i], std::string("no list before the tap, item ") + items[i], kBackground, false);
        AddText(probes, *face, kListShows, itemLeft, y, items[i], "the unfolded list's item", kListColour);
        AddText(probes, *face, kBlueShows - 1, itemLeft, y, items[i], "the list before the choice", kListColour);
        AddText(probes, *face, kBlueShows, itemLeft, y, items[i], std::string("the folded list's ") + items[i], kBackground, false);
    }
    AddText(probes, *face, kBlueShows - 1, kValueX, kValueY, "Blue", "the colour label before the choice", kBackground, false);
    AddText(probes, *face, kBlueShows, kValueX, kValueY, "Blue", "the colour label", kBackground);
    AddText(probes, *face, kTypedShows - 1, kFieldX + kTypedX, kFieldY + kTypedY, "Ann", "the field before the typing", kFaceColour, false);
    AddText(probes, *face, kTypedShows, kFieldX + kTypedX, kFieldY + kTypedY, "Ann", "the field's typed text", kFaceColour);
    AddText(probes, *face, kAnnShows - 1, kSubmittedX, kSubmittedY, "Ann", "the submitted label before done", kBackground, false);
    AddText(probes, *face, kAnnShows, kSubmittedX, kSubmittedY, "Ann", "the submitted label", kBackground);
    AddText(probes, *face, 3, kLanguageX, kLanguageY, "English", "the language label at the start", kBackground);
    AddText(probes, *face, 3, kTitleX, kTitleY, "Hello", "the title at the start", kBackground);
    AddText(probes, *face, kGermanShows - 1, kTitleX, kTitleY, "Hello", "the title before the choice", kBackground);
    AddText(probes, *face, kGermanShows, kTitleX, kTitleY, "Hallo", "the title in German", kBackground);
    AddTellApart(probes, *face, kTitleX, kTitleY, kGermanShows - 1, "Hello", kGermanShows, "Hallo", kBackground, "the title");
    AddText(probes, *face, kGermanShows - 1, kLanguageX, kLanguageY, "English", "the language label before the choice", kBackground);
    AddText(probes, *face, kGermanShows, kLanguageX, kLanguageY, "German", "the language label after the choice", kBackground);
    const float languageLeft = kLanguagePopupX - kPopupWidth / 2 + kItemInset;
    const float firstLanguage = kLanguagePopupY - kPopupHeight / 2 - kItemInset;
    AddText(probes, *face, kLanguagesShow - 1, languageLeft, firstLanguage, "English", "no language list before the tap", kBackground, false);
    AddText(probes, *face, kLanguagesShow, languageLeft, firstLanguage, "English", "the unfolded language list's first item", kListColour);
    AddText(probes, *face, kLanguagesShow, languageLeft, firstLanguage - kRowHeight, "German", "the unfolded language list's second item", kListColour);
    return probes;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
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
    nullptr,
    &InkProbes,
};
