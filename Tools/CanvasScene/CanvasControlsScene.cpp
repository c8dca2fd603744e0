// The canvas-controls canvas scene: the canvas UI's controls in a column under a replayed finger.
// On a 320 x 480 screen a camera clears to the background; the overlay canvas (a canvas scaler
// at a constant pixel size of 1, the canvas's graphic raycaster) holds a column laid out by a
// vertical layout group (spacing 16, centred, children keeping their sizes), from the top:
// - a row of three 40 x 40 toggles in a toggle group (one kept on), placed by a horizontal
//   layout group, each a plain background with a 24 x 24 check mark shown at once;
// - a 200 x 20 slider from 0 to 10 in whole numbers at 2: a fill from its left end and a 20-wide
//   handle shorter than the track;
// - a 200 x 120 scroll view (vertical only, elastic, clipped by a rect mask) over a content
//   column of twelve 15-high rows of two alternating colours, placed by a vertical layout group
//   and sized by a content size fitter, with a vertical scrollbar along its right edge;
// - a 160 x 30 dropdown over "Red", "Green" and "Blue", its caption a text in the built-in font,
//   its template a list of toggle rows of 20 hanging below it.
// An event system with a standalone input module takes the finger: it taps the third toggle,
// drags the slider's handle from 2 to 7 (by 60 then by 100 pixels), drags the scroll view up by
// 60 and then by 120 pixels (60 past its end) and releases, taps the dropdown and, once the
// list is up, taps "Blue". The probes are computed here from these constants: the layout, the
// check marks, the fill's edge, the content's place by the scroll rect's formulas on frames of
// 1/30 s, the list's rows through its fade, and the caption's ink by the text generator.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/UI/Canvas.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/ContentSizeFitter.h"
#include "Scripts/Engine/UI/Dropdown.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/GraphicRaycaster.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/LinearLayoutGroup.h"
#include "Scripts/Engine/UI/RectMask2D.h"
#include "Scripts/Engine/UI/ScrollRect.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/Slider.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/Toggle.h"
#include "Tools/CanvasScene/BuiltinTextLayout.h"
#include "Tools/CanvasScene/OverlayCanvas.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 320, kHeight = 480;
constexpr double kFrame = 1.0 / 30.0;

constexpr KitTexel kBackground = {20, 40, 60, 255};
constexpr KitTexel kToggleBack = {90, 90, 110, 255}, kCheck = {240, 200, 40, 255};
constexpr KitTexel kTrack = {60, 60, 70, 255}, kFill = {40, 170, 90, 255}, kHandle = {230, 230, 230, 255};
constexpr KitTexel kViewBack = {35, 35, 45, 255}, kRowA = {200, 80, 60, 255}, kRowB = {60, 110, 200, 255}, kBar = {150, 150, 160, 255};
constexpr KitTexel kDropBack = {220, 220, 210, 255}, kListBack = {180, 180, 170, 255}, kItemBack = {240, 240, 235, 255};
constexpr KitTexel kItemCheck = {30, 120, 30, 255}, kInk = {20, 20, 20, 255};

// A box in screen pixels from the lower left.
struct Box
{
    int left, bottom, width, height;
    constexpr int Top() const { return bottom + height; }
    constexpr int CentreX() const { return left + width / 2; }
    constexpr int CentreY() const { return bottom + height / 2; }
};

// The column: its top centre 20 below the screen's top, 280 wide; children in order with the
// layout group's spacing, centred across it.
constexpr int kColumnTop = kHeight - 20, kColumnWidth = 280, kColumnHeight = 420, kColumnSpacing = 16;
constexpr int kColumnLeft = (kWidth - kColumnWidth) / 2;
struct ChildSize
{
    int width, height;
};
constexpr ChildSize kToggleRowSize = {280, 40}, kSliderSize = {200, 20}, kViewSize = {200, 120}, kDropdownSize = {160, 30};
constexpr Box InColumn(ChildSize size, int above)
{
    return {kColumnLeft + (kColumnWidth - size.width) / 2, kColumnTop - above - size.height, size.width, size.height};
}
constexpr Box kToggleRow = InColumn(kToggleRowSize, 0);
constexpr Box kSlider = InColumn(kSliderSize, kToggleRowSize.height + kColumnSpacing);
constexpr Box kView = InColumn(kViewSize, kToggleRowSize.height + kSliderSize.height + 2 * kColumnSpacing);
constexpr Box kDropdown = InColumn(kDropdownSize, kToggleRowSize.height + kSliderSize.height + kViewSize.height + 3 * kColumnSpacing);

// The toggles: 40 x 40 from the row's left, 20 apart; the first on.
constexpr int kToggles = 3, kToggleSide = 40, kToggleSpacing = 20, kCheckSide = 24;
constexpr Box ToggleBox(int i)
{
    return {kToggleRow.left + i * (kToggleSide + kToggleSpacing), kToggleRow.Top() - kToggleSide, kToggleSide, kToggleSide};
}

// The slider: 0 to 10 in whole numbers; the handle 20 wide, 12 shorter than the track.
constexpr float kSliderMax = 10.0f;
constexpr int kSliderStart = 2, kSliderMiddle = 5, kSliderEnd = 7;
constexpr int kHandleWidth = 20, kHandleInset = 12;
constexpr int FillEdge(int value)
{
    return kSlider.left + kSlider.width * value / int(kSliderMax);
}

// The scroll view's content: twelve rows of 15 from the view's top; 60 hidden below.
constexpr int kRowCount = 12, kRowHeight = 15, kBarWidth = 10;
constexpr float kContentHeight = float(kRowCount * kRowHeight);
constexpr float kHidden = kContentHeight - float(kViewSize.height);
constexpr float kElasticity = 0.1f, kDecelerationRate = 0.135f;

// The dropdown: the template's list 90 high 2 below it, rows of 20 in a content column with 4
// above and below (the item's 20 centred in a content of 28).
constexpr int kListGap = 2, kListHeight = 90, kItemHeight = 20, kContentPad = 4, kItemCheckSide = 10;
constexpr int kOptions = 3;
const char* const kOptionNames[kOptions] = {"Red", "Green", "Blue"};
constexpr float kFadeSeconds = 0.15f;
constexpr int kListTop = kDropdown.bottom - kListGap;
constexpr int kShownListHeight = kContentPad * 2 + kItemHeight * kOptions;
constexpr Box RowBox(int i)
{
    return {kDropdown.left, kListTop - kContentPad - (i + 1) * kItemHeight, kDropdown.width, kItemHeight};
}
// The caption: the dropdown inset by 10 across and 5 along, its text upper left at size 16.
constexpr int kCaptionInsetX = 10, kCaptionInsetY = 5, kFontSize = 16;
constexpr BuiltinTextBox kCaption = {kDropdown.left + kCaptionInsetX, kDropdown.Top() - kCaptionInsetY, kDropdown.width - 2 * kCaptionInsetX,
                                     kDropdown.height - 2 * kCaptionInsetY, 0.0f, 1.0f};

// The finger's ticks; a touch before tick t reaches the updates of captured frame t + 2.
constexpr int kToggleDown = 3, kToggleUp = 4;
constexpr int kSliderDown = 7, kSliderMove1 = 8, kSliderMove2 = 9, kSliderUp = 10;
constexpr int kScrollDown = 13, kScrollMove1 = 14, kScrollMove2 = 15, kScrollUp = 16;
constexpr int kScrollStep1 = 60, kScrollStep2 = 120;
constexpr int kDropdownDown = 36, kDropdownUp = 37, kPickDown = 45, kPickUp = 46;
constexpr int FrameOf(int tick)
{
    return tick + 2;
}
constexpr int kFrames = FrameOf(kPickUp) + 10;

TE::Color ColorOf(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

template<class T>
T* WrapperOf(Object* object)
{
    return static_cast<T*>(Scripting::ScriptingWrapperFor(object));
}

TE::RectTransform* RectOf(TE::GameObject* object)
{
    return static_cast<TE::RectTransform*>(object->GetTransform());
}

// A rect-transform object under the parent, with a canvas renderer when it draws.
struct RectSpec
{
    Vector2f anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vector2f sizeDelta{0.0f, 0.0f}, position{0.0f, 0.0f};
};
constexpr RectSpec kStretch = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
RectSpec Sized(float width, float height)
{
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {width, height}, {0.0f, 0.0f}};
}

TE::GameObject* AddRect(KitSceneBuilder& builder, const char* name, TE::GameObject* parent, const RectSpec& spec, bool draws)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(0, 0, 0), {}, parent);
    auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
    GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
    auto& rect = *static_cast<UI::RectTransform*>(native.GetTransformPtr());
    rect.SetAnchorMin(spec.anchorMin);
    rect.SetAnchorMax(spec.anchorMax);
    rect.SetPivot(spec.pivot);
    rect.SetSizeDelta(spec.sizeDelta);
    rect.SetAnchoredPosition(spec.position);
    if (draws && AddCanvasRenderer(native, false) == nullptr)
        return nullptr;
    return object;
}

// A plain image of one colour (no sprite: the white texture tinted).
CanvasUI::Image* AddImage(KitSceneBuilder& builder, const char* name, TE::GameObject* parent, const RectSpec& spec, KitTexel colour)
{
    TE::GameObject* object = AddRect(builder, name, parent, spec, true);
    auto* image = object != nullptr ? builder.AddScript<CanvasUI::Image>(object) : nullptr;
    if (image != nullptr)
        image->m_Color = ColorOf(colour);
    return image;
}

CanvasUI::Text* AddText(KitSceneBuilder& builder, const char* name, TE::GameObject* parent, const RectSpec& spec, TE::Font* font, const char* text)
{
    TE::GameObject* object = AddRect(builder, name, parent, spec, true);
    auto* label = object != nullptr ? builder.AddScript<CanvasUI::Text>(object) : nullptr;
    if (label == nullptr)
        return nullptr;
    CanvasUI::TextFontSettings& settings = *label->m_FontSettings;
    Tarnix::Collector::StoreReference(&settings.m_Font, font);
    settings.m_FontSize = kFontSize;
    settings.m_Alignment = TE::TextAnchor::UpperLeft;
    Tarnix::Collector::StoreReference(&label->m_Text, Tarnix::String::New(text));
    label->m_Color = ColorOf(kInk);
    return label;
}

// The controls show their own look: no tint, no selection left by a tap.
void Plain(CanvasUI::Selectable& control, CanvasUI::Graphic* target)
{
    control.m_Navigation.m_Mode = CanvasUI::NavigationMode::None;
    control.m_Transition = CanvasUI::TransitionKind::None;
    Tarnix::Collector::StoreReference(&control.m_TargetGraphic, target);
}

template<class Group>
Group* AddLinearGroup(KitSceneBuilder& builder, TE::GameObject* object, float spacing, TE::TextAnchor alignment)
{
    auto* group = builder.AddScript<Group>(object);
    if (group == nullptr)
        return nullptr;
    group->m_Spacing = spacing;
    group->m_ChildAlignment = alignment;
    group->m_ExpandChildWidth = group->m_ExpandChildHeight = false;
    group->m_ControlChildWidth = group->m_ControlChildHeight = false;
    return group;
}

bool AddToggles(KitSceneBuilder& builder, TE::GameObject* column)
{
    TE::GameObject* row = AddRect(builder, "Toggles", column, Sized(float(kToggleRowSize.width), float(kToggleRowSize.height)), false);
    auto* group = row != nullptr ? builder.AddScript<CanvasUI::ToggleGroup>(row) : nullptr;
    if (group == nullptr || AddLinearGroup<CanvasUI::HorizontalLayoutGroup>(builder, row, float(kToggleSpacing), TE::TextAnchor::UpperLeft) == nullptr)
        return false;
    for (int i = 0; i < kToggles; ++i)
    {
        const std::string name = "Toggle " + std::to_string(i + 1);
        CanvasUI::Image* back = AddImage(builder, name.c_str(), row, Sized(float(kToggleSide), float(kToggleSide)), kToggleBack);
        CanvasUI::Image* check = back != nullptr ? AddImage(builder, "Checkmark", back->GetGameObject(), Sized(float(kCheckSide), float(kCheckSide)), kCheck)
                                                 : nullptr;
        auto* toggle = check != nullptr ? builder.AddScript<CanvasUI::Toggle>(back->GetGameObject()) : nullptr;
        if (toggle == nullptr)
            return false;
        Plain(*toggle, back);
        toggle->checkmarkTransition = CanvasUI::CheckmarkTransition::None;
        Tarnix::Collector::StoreReference(&toggle->checkGraphic, static_cast<CanvasUI::Graphic*>(check));
        Tarnix::Collector::StoreReference(&toggle->m_Group, group);
        toggle->m_IsOn = i == 0;
    }
    return true;
}

bool AddSlider(KitSceneBuilder& builder, TE::GameObject* column)
{
    CanvasUI::Image* track = AddImage(builder, "Slider", column, Sized(float(kSliderSize.width), float(kSliderSize.height)), kTrack);
    TE::GameObject* fillArea = track != nullptr ? AddRect(builder, "Fill Area", track->GetGameObject(), kStretch, false) : nullptr;
    CanvasUI::Image* fill = fillArea != nullptr ? AddImage(builder, "Fill", fillArea, kStretch, kFill) : nullptr;
    TE::GameObject* handleArea = fill != nullptr ? AddRect(builder, "Handle Slide Area", track->GetGameObject(), kStretch, false) : nullptr;
    RectSpec handleSpec = kStretch;
    handleSpec.sizeDelta = Vector2f(float(kHandleWidth), -float(kHandleInset));
    CanvasUI::Image* handle = handleArea != nullptr ? AddImage(builder, "Handle", handleArea, handleSpec, kHandle) : nullptr;
    auto* slider = handle != nullptr ? builder.AddScript<CanvasUI::Slider>(track->GetGameObject()) : nullptr;
    if (slider == nullptr)
        return false;
    Plain(*slider, handle);
    Tarnix::Collector::StoreReference(&slider->m_FillRect, RectOf(fill->GetGameObject()));
    Tarnix::Collector::StoreReference(&slider->m_HandleRect, RectOf(handle->GetGameObject()));
    slider->m_MaxValue = kSliderMax;
    slider->m_WholeNumbers = true;
    slider->m_RawValue = float(kSliderStart);
    return true;
}

bool AddScrollView(KitSceneBuilder& builder, TE::GameObject* column)
{
    CanvasUI::Image* view = AddImage(builder, "Scroll View", column, Sized(float(kViewSize.width), float(kViewSize.height)), kViewBack);
    if (view == nullptr || builder.AddScript<CanvasUI::RectMask2D>(view->GetGameObject()) == nullptr)
        return false;
    const RectSpec contentSpec = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    TE::GameObject* content = AddRect(builder, "Content", view->GetGameObject(), contentSpec, false);
    auto* rows = content != nullptr ? AddLinearGroup<CanvasUI::VerticalLayoutGroup>(builder, content, 0.0f, TE::TextAnchor::UpperLeft) : nullptr;
    auto* fitter = rows != nullptr ? builder.AddScript<CanvasUI::ContentSizeFitter>(content) : nullptr;
    if (fitter == nullptr)
        return false;
    fitter->m_VerticalFit = CanvasUI::FitMode::PreferredSize;
    for (int i = 0; i < kRowCount; ++i)
    {
        const std::string name = "Row " + std::to_string(i + 1);
        if (AddImage(builder, name.c_str(), content, Sized(float(kViewSize.width), float(kRowHeight)), i % 2 == 0 ? kRowA : kRowB) == nullptr)
            return false;
    }
    const RectSpec barSpec = {{1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}, {float(kBarWidth), 0.0f}, {0.0f, 0.0f}};
    TE::GameObject* barObject = AddRect(builder, "Scrollbar", view->GetGameObject(), barSpec, false);
    TE::GameObject* slidingArea = barObject != nullptr ? AddRect(builder, "Sliding Area", barObject, kStretch, false) : nullptr;
    CanvasUI::Image* barHandle = slidingArea != nullptr ? AddImage(builder, "Handle", slidingArea, kStretch, kBar) : nullptr;
    auto* bar = barHandle != nullptr ? builder.AddScript<CanvasUI::Scrollbar>(barObject) : nullptr;
    auto* scrollRect = bar != nullptr ? builder.AddScript<CanvasUI::ScrollRect>(view->GetGameObject()) : nullptr;
    if (scrollRect == nullptr)
        return false;
    Plain(*bar, barHandle);
    bar->m_Direction = CanvasUI::BarDirection::BottomToTop;
    Tarnix::Collector::StoreReference(&bar->m_HandleRect, RectOf(barHandle->GetGameObject()));
    Tarnix::Collector::StoreReference(&scrollRect->m_Content, RectOf(content));
    Tarnix::Collector::StoreReference(&scrollRect->m_VerticalScrollbar, bar);
    scrollRect->m_Horizontal = false;
    scrollRect->m_Movement = CanvasUI::ScrollMovement::Elastic;
    scrollRect->m_Elasticity = kElasticity;
    scrollRect->m_DecelerationRate = kDecelerationRate;
    return true;
}

bool AddDropdown(KitSceneBuilder& builder, TE::GameObject* column, TE::Font* font)
{
    CanvasUI::Image* back = AddImage(builder, "Dropdown", column, Sized(float(kDropdownSize.width), float(kDropdownSize.height)), kDropBack);
    const RectSpec captionSpec = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f},
                                  {-2.0f * kCaptionInsetX, -2.0f * kCaptionInsetY}, {float(kCaptionInsetX), -float(kCaptionInsetY)}};
    CanvasUI::Text* caption = back != nullptr ? AddText(builder, "Label", back->GetGameObject(), captionSpec, font, kOptionNames[0]) : nullptr;
    const RectSpec templateSpec = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}, {0.0f, float(kListHeight)}, {0.0f, -float(kListGap)}};
    CanvasUI::Image* list = caption != nullptr ? AddImage(builder, "Template", back->GetGameObject(), templateSpec, kListBack) : nullptr;
    TE::GameObject* viewport = list != nullptr ? AddRect(builder, "Viewport", list->GetGameObject(), kStretch, false) : nullptr;
    const RectSpec contentSpec = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, float(kItemHeight + 2 * kContentPad)}, {0.0f, 0.0f}};
    TE::GameObject* content = viewport != nullptr ? AddRect(builder, "Content", viewport, contentSpec, false) : nullptr;
    const RectSpec itemSpec = {{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, float(kItemHeight)}, {0.0f, 0.0f}};
    CanvasUI::Image* item = content != nullptr ? AddImage(builder, "Item", content, itemSpec, kItemBack) : nullptr;
    const RectSpec checkSpec = {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {float(kItemCheckSide), float(kItemCheckSide)}, {5.0f, 0.0f}};
    CanvasUI::Image* check = item != nullptr ? AddImage(builder, "Item Checkmark", item->GetGameObject(), checkSpec, kItemCheck) : nullptr;
    const RectSpec labelSpec = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {-30.0f, 0.0f}, {20.0f, 0.0f}};
    CanvasUI::Text* itemLabel = check != nullptr ? AddText(builder, "Item Label", item->GetGameObject(), labelSpec, font, "") : nullptr;
    auto* toggle = itemLabel != nullptr ? builder.AddScript<CanvasUI::Toggle>(item->GetGameObject()) : nullptr;
    auto* dropdown = toggle != nullptr ? builder.AddScript<CanvasUI::Dropdown>(back->GetGameObject()) : nullptr;
    if (dropdown == nullptr)
        return false;
    Plain(*toggle, item);
    toggle->checkmarkTransition = CanvasUI::CheckmarkTransition::None;
    Tarnix::Collector::StoreReference(&toggle->checkGraphic, static_cast<CanvasUI::Graphic*>(check));
    toggle->m_IsOn = true;
    Plain(*dropdown, back);
    Tarnix::Collector::StoreReference(&dropdown->m_Template, RectOf(list->GetGameObject()));
    Tarnix::Collector::StoreReference(&dropdown->m_CaptionText, caption);
    Tarnix::Collector::StoreReference(&dropdown->m_ItemText, itemLabel);
    dropdown->m_AlphaFadeSpeed = kFadeSeconds;
    for (const char* name : kOptionNames)
        dropdown->GetOptions()->Add(CanvasUI::DropdownOption::New(Tarnix::String::New(name), nullptr));
    // The template is kept inactive, as the dropdown leaves it.
    list->GetGameObject()->SetActive(false);
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    auto* font = CreateObjectFromCode<TextRendering::Font>();
    if (!builder.PlaceBuiltin(*font, BuiltinFontAsset::kFontLocalIdentifier))
    {
        error = "the built-in font could not be referred to";
        return false;
    }
    TE::GameObject* canvasObject = AddOverlayCanvasWithEvents(builder, error);
    if (canvasObject == nullptr)
        return false;

    const RectSpec columnSpec = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.0f}, {float(kColumnWidth), float(kColumnHeight)},
                                 {0.0f, float(kColumnTop - kHeight / 2)}};
    TE::GameObject* column = AddRect(builder, "Controls", canvasObject, columnSpec, false);
    if (column == nullptr || AddLinearGroup<CanvasUI::VerticalLayoutGroup>(builder, column, float(kColumnSpacing), TE::TextAnchor::UpperCenter) == nullptr ||
        !AddToggles(builder, column) || !AddSlider(builder, column) || !AddScrollView(builder, column) ||
        !AddDropdown(builder, column, WrapperOf<TE::Font>(font)))
    {
        error = error.empty() ? "the column of controls could not be made" : error;
        return false;
    }
    return true;
}

std::vector<KitTouch> Touches()
{
    const auto at = [](int x, int y) { return std::pair<float, float>{x + 0.5f, y + 0.5f}; };
    const Box third = ToggleBox(2);
    const auto toggle = at(third.CentreX(), third.CentreY());
    const int handleX = FillEdge(kSliderStart), handleY = kSlider.CentreY();
    const auto handle = at(handleX, handleY);
    const auto handleMiddle = at(FillEdge(kSliderMiddle), handleY);
    const auto handleEnd = at(FillEdge(kSliderEnd), handleY);
    const auto press = at(kView.CentreX() - 30, kView.CentreY());
    const auto drag1 = at(kView.CentreX() - 30, kView.CentreY() + kScrollStep1);
    const auto drag2 = at(kView.CentreX() - 30, kView.CentreY() + kScrollStep2);
    const auto dropdown = at(kDropdown.CentreX(), kDropdown.CentreY());
    const auto blue = at(RowBox(2).CentreX(), RowBox(2).CentreY());
    return {
        {kToggleDown, 0, 0, toggle.first, toggle.second},       {kToggleUp, 0, 3, toggle.first, toggle.second},
        {kSliderDown, 0, 0, handle.first, handle.second},       {kSliderMove1, 0, 1, handleMiddle.first, handleMiddle.second},
        {kSliderMove2, 0, 1, handleEnd.first, handleEnd.second}, {kSliderUp, 0, 3, handleEnd.first, handleEnd.second},
        {kScrollDown, 0, 0, press.first, press.second},         {kScrollMove1, 0, 1, drag1.first, drag1.second},
        {kScrollMove2, 0, 1, drag2.first, drag2.second},        {kScrollUp, 0, 3, drag2.first, drag2.second},
        {kDropdownDown, 0, 0, dropdown.first, dropdown.second}, {kDropdownUp, 0, 3, dropdown.first, dropdown.second},
        {kPickDown, 0, 0, blue.first, blue.second},             {kPickUp, 0, 3, blue.first, blue.second},
    };
}

KitProbe Probe(int frame, int x, int y, KitTexel t, const std::string& what, int tolerance = 0)
{
    return {frame, x, y, t.r, t.g, t.b, t.a, tolerance, what};
}

// The colour over `under` at the alpha, as the blend unit gives it (8-bit, rounded): the alpha
// channel too is blended by the source alpha.
KitTexel Over(KitTexel colour, KitTexel under, float alpha)
{
    const auto channel = [alpha](float c, uint8_t u) { return uint8_t(std::lround(c * alpha + u * (1.0f - alpha))); };
    return {channel(colour.r, under.r), channel(colour.g, under.g), channel(colour.b, under.b), channel(alpha * 255.0f, under.a)};
}

void AddToggleProbes(std::vector<KitProbe>& probes, int frame, int on)
{
    for (int i = 0; i < kToggles; ++i)
    {
        const Box box = ToggleBox(i);
        const std::string name = "toggle " + std::to_string(i + 1);
        probes.push_back(Probe(frame, box.CentreX(), box.CentreY(), i == on ? kCheck : kToggleBack, name + (i == on ? " checked" : " unchecked")));
        probes.push_back(Probe(frame, box.left + 2, box.bottom + 2, kToggleBack, name + "'s background outside its check mark"));
    }
}

// The fill's edge at value/10 of the track, in a row the handle leaves free.
void AddSliderProbes(std::vector<KitProbe>& probes, int frame, int value)
{
    const int y = kSlider.bottom + 2, edge = FillEdge(value);
    const std::string at = " at " + std::to_string(value) + " of 10";
    probes.push_back(Probe(frame, kSlider.left, y, kFill, "the fill's left end" + at));
    probes.push_back(Probe(frame, edge - 1, y, kFill, "the fill's last pixel" + at));
    probes.push_back(Probe(frame, edge, y, kTrack, "the track just past the fill" + at));
    probes.push_back(Probe(frame, kSlider.left + kSlider.width - 1, y, kTrack, "the track's right end" + at));
}

// The scroll rect's vertical motion on headless frames, as its formulas give it: the content's
// anchored y (up positive) after each captured frame's late update.
std::vector<float> ContentPlaces()
{
    std::vector<float> places(kFrames + 1, 0.0f);
    const float dt = float(kFrame), viewSize = float(kViewSize.height);
    // The correction back inside: a gap at the top (below 0) first, then past the bottom end.
    const auto offsetAt = [](float y) { return y < -0.001f ? -y : (y - kHidden > 0.001f ? kHidden - y : 0.0f); };
    float y = 0.0f, velocity = 0.0f, previous = 0.0f;
    bool dragging = false;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        int drag = -1;
        if (frame == FrameOf(kScrollDown))
            velocity = 0.0f;
        if (frame == FrameOf(kScrollMove1))
            drag = kScrollStep1, dragging = true;
        if (frame == FrameOf(kScrollMove2))
            drag = kScrollStep2;
        if (frame == FrameOf(kScrollUp))
            dragging = false;
        if (drag >= 0)
        {
            const float offset = offsetAt(float(drag));
            y = float(drag) + offset;
            if (offset != 0.0f)
                y -= (1.0f - 1.0f / (std::fabs(offset) * 0.55f / viewSize + 1.0f)) * viewSize * TE::Mathf::Sign(offset);
        }
        const float offset = offsetAt(y);
        // The engine's approximate vector inequality, for a vector of one axis.
        constexpr float kEqual = 9.9999994e-11f;
        if (!dragging && (offset * offset >= kEqual || velocity * velocity >= kEqual))
        {
            if (offset != 0.0f)
            {
                y = TE::Mathf::SmoothDamp(y, y + offset, velocity, kElasticity, std::numeric_limits<float>::infinity(), dt);
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
            }
            else
            {
                velocity *= TE::Mathf::Pow(kDecelerationRate, dt);
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
                y += velocity * dt;
            }
        }
        if (dragging)
            velocity = velocity + ((y - previous) / dt - velocity) * TE::Mathf::Clamp01(dt * 10.0f);
        previous = y;
        places[frame] = y;
    }
    return places;
}

// Each row edge inside the view two pixels either side, at the content's place in the frame.
void AddContentProbes(std::vector<KitProbe>& probes, int frame, float place)
{
    const int x = kView.left + 40;
    const std::string when = " (content at " + std::to_string(place) + ")";
    for (int k = 1; k < kRowCount; ++k)
    {
        const float edge = float(kView.Top() - k * kRowHeight) + place;
        const int pixel = int(std::lround(edge));
        if (pixel - 3 < kView.bottom || pixel + 3 > kView.Top())
            continue;
        probes.push_back(Probe(frame, x, pixel + 1, (k - 1) % 2 == 0 ? kRowA : kRowB, "row " + std::to_string(k) + " above its lower edge" + when));
        probes.push_back(Probe(frame, x, pixel - 2, k % 2 == 0 ? kRowA : kRowB, "row " + std::to_string(k + 1) + " below its upper edge" + when));
    }
}

// The list's rows at the list's alpha (none drawn at 0): each row's background at its right,
// over the list's background, over the camera's clear.
void AddListProbes(std::vector<KitProbe>& probes, int frame, float alpha)
{
    const std::string at = " at alpha " + std::to_string(alpha);
    for (int i = 0; i < kOptions; ++i)
    {
        const Box row = RowBox(i);
        const KitTexel shown = alpha <= 0.0f ? kBackground : Over(kItemBack, Over(kListBack, kBackground, alpha), alpha);
        probes.push_back(Probe(frame, row.left + row.width - 10, row.CentreY(), shown, std::string("the row of ") + kOptionNames[i] + at, alpha > 0.0f && alpha < 1.0f ? 2 : 0));
    }
    const KitTexel pad = alpha <= 0.0f ? kBackground : Over(kListBack, kBackground, alpha);
    probes.push_back(Probe(frame, kDropdown.CentreX(), kListTop - 2, pad, "the list's background above its rows" + at, alpha > 0.0f && alpha < 1.0f ? 2 : 0));
    probes.push_back(Probe(frame, kDropdown.CentreX(), kListTop - kShownListHeight - 2, kBackground, "below the list" + at));
}

// The list's alpha in a frame: faded in from the show's frame, out from the pick's, by the
// frames' 1/30 s over the fade time; -1 once it is gone.
float ListAlpha(int frame)
{
    const int shown = FrameOf(kDropdownUp), picked = FrameOf(kPickUp);
    const auto steps = [](int frames) { return std::fmin(1.0f, float(frames) * float(kFrame) / kFadeSeconds); };
    if (frame < shown)
        return 0.0f;
    if (frame < picked)
        return steps(frame - shown + 1);
    return 1.0f - steps(frame - picked + 1);
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const int tapped = FrameOf(kToggleUp);
    for (int frame : {1, tapped - 1})
        AddToggleProbes(probes, frame, 0);
    for (int frame : {tapped, kFrames})
        AddToggleProbes(probes, frame, 2);

    AddSliderProbes(probes, 1, kSliderStart);
    AddSliderProbes(probes, FrameOf(kSliderMove1) - 1, kSliderStart);
    AddSliderProbes(probes, FrameOf(kSliderMove1), kSliderMiddle);
    AddSliderProbes(probes, FrameOf(kSliderMove2) - 1, kSliderMiddle);
    AddSliderProbes(probes, FrameOf(kSliderMove2), kSliderEnd);
    AddSliderProbes(probes, kFrames, kSliderEnd);

    const std::vector<float> places = ContentPlaces();
    for (int frame = FrameOf(kScrollMove1) - 1; frame < FrameOf(kDropdownDown); ++frame)
        AddContentProbes(probes, frame, places[frame]);
    // Back inside after the spring: the last row's lower edge on the view's.
    const int settled = FrameOf(kDropdownDown) - 1;
    probes.push_back(Probe(settled, kView.left + 40, kView.bottom, kRowCount % 2 == 0 ? kRowB : kRowA, "the last row at the view's lower edge after the spring"));
    probes.push_back(Probe(settled, kView.left + 40, kView.bottom - 1, kBackground, "nothing below the view"));

    for (int frame = FrameOf(kDropdownUp) - 1; frame <= FrameOf(kPickUp) + 6; ++frame)
        if (ListAlpha(frame) > 0.0f || frame == FrameOf(kDropdownUp) - 1 || frame == FrameOf(kPickUp) + 6)
            AddListProbes(probes, frame, ListAlpha(frame));
    return probes;
}

// The caption's ink: the generator's bounds of "Red", then, once "Blue" is picked, of "Blue".
std::vector<KitInkProbe> InkProbes()
{
    BuiltinTextLayout red, blue;
    if (!LayOutBuiltinText(kOptionNames[0], kFontSize, kCaption, red) || !LayOutBuiltinText(kOptionNames[2], kFontSize, kCaption, blue))
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the text generator could not lay the caption out"}};
    const KitPixelRect area = {kCaption.x, kCaption.y - kCaption.height, kCaption.width, kCaption.height};
    constexpr int kInkTolerance = 8;
    const int picked = FrameOf(kPickUp);
    return {
        {1, area, kDropBack, kInkTolerance, red.ink, "the caption's ink: the generator's bounds of \"Red\""},
        {picked - 1, area, kDropBack, kInkTolerance, red.ink, "the caption's ink before the pick: \"Red\""},
        {picked, area, kDropBack, kInkTolerance, blue.ink, "the caption's ink once \"Blue\" is picked"},
        {kFrames, area, kDropBack, kInkTolerance, blue.ink, "the caption's ink at the end: \"Blue\""},
    };
}
} // namespace

extern const KitScene kCanvasControlsScene = {
    "canvas-controls",
    "a column of canvas controls laid out by layout groups: toggles in a group, a slider, a scroll view and a dropdown, which a replayed finger toggles, drags, scrolls and picks from",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches, false, false, nullptr, nullptr, &InkProbes,
};
