/*
 * Keeps a list of selectable texts with parallel lists of data and actions, opens it on screen and
 * turns pointer and key events into a choice. A click opens the list or, while it is open, presses
 * the highlighted label; ItemChosen then passes the item's text through SetValue to NotifyChange
 * and closes the list. The open list, its opener and the end of its fade are static, so popup
 * lists share them, and NotifyChange puts its own component in `current` while callbacks run.
 * Callbacks may destroy the component, which is why liveness is tested again after them. The
 * registration at the end exposes the class to the runtime and its state to the rest of the kit.
 */
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupListLoops.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <cmath>
#include <new>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr const char* kLegacyFunction = "OnSelectionChange";
constexpr const char* kZeroDefaultSize = "A bitmap font of default size 0 lays out at the popup list's text size: ";
// Name of the label method that Start binds to onChange when an old text label is set.
constexpr const char* kDisplaySelection = "SetCurrentSelection";

// Turns a failed allocation into an exception, so the constructor can store the result without a
// null test.
template<class T>
T* NewListOf()
{
    T* list = T::New();
    if (list == nullptr)
        throw std::bad_alloc();
    return list;
}

// Null matches only null; two strings are compared through Equals, so separate objects with the
// same text count as one item.
bool SameItem(Tarnix::String* a, Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Equals(b);
}
} // namespace

void UIPopupListLegacyCallback::Invoke(Tarnix::String* item)
{
    void* arguments[] = {item};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIPopupListAction::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

// The collections are created here because Clear, AppendItem and the index loops use them without
// a null test.
void UIPopupList::Ctor()
{
    textSize = 16;
    textAlignment = 1;
    Collector::StoreReference(&items, NewListOf<StringList>());
    Collector::StoreReference(&itemData, NewListOf<ObjectList>());
    Collector::StoreReference(&itemActions, NewListOf<ActionList>());
    Collector::StoreReference(&labelList, NewListOf<LabelList>());
    itemPadding = TE::Vector2{4, 4};
    textColor = TE::Color{1, 1, 1, 1};
    backgroundColor = TE::Color{1, 1, 1, 1};
    // The float divisors matter: 225 / 255 in integers would be 0, while here it gives about 0.88.
    highlightColor = TE::Color{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};
    animated = true;
    ownPanel = true;
    Collector::StoreReference(&onChange, EventDelegate::EntryList::New());
    Collector::StoreReference(&legacyFunctionName, Tarnix::String::New(kLegacyFunction));
}

// ---- Values ----

bool UIPopupList::GetAnyOpen()
{
    // The statics can be read before any popup list exists, so the type initializer has to have
    // run first.
    StaticClass()->EnsureInitialized();
    // A closing list still counts as open until its fade ends: with fadeOutEnd at 12.5 the answer
    // is true at 12.4 and false from 12.5 on, provided `current` is set.
    return current != nullptr && (IsLive(openList) || fadeOutEnd > UnscaledClock::GetTime());
}

TE::GameObject* UIPopupList::GetOpenedFrom()
{
    return IsLive(openedFromObject) ? openedFromObject : nullptr;
}

// Stores the value before notifying, so callbacks already read the new selection. An unchanged
// value returns early without a notification, and null clears the selection silently.
void UIPopupList::SetValue(Tarnix::String* value, bool notify)
{
    if (SameItem(selectedItem, value))
        return;
    Collector::StoreReference(&selectedItem, value);
    if (selectedItem == nullptr)
        return;
    if (notify)
        NotifyChange();
    // A callback may have destroyed this component, and then its fields must not be written any
    // more.
    if (!IsLive(this))
        return;
    // Cleared, the same choice can be made again next time and notifies again.
    if (!persistentSelection)
        Collector::StoreReference(&selectedItem, static_cast<Tarnix::String*>(nullptr));
}

// Finds the first match, so with items A, B, A the text A gives 0 and the data and action of the
// third entry can't be reached through the selection. Null gives -1 even if the list holds a null
// item.
int32_t UIPopupList::IndexOfItem(Tarnix::String* text)
{
    for (int32_t i = 0; text != nullptr && i < items->Count(); ++i)
        if (SameItem((*items)[i], text))
            return i;
    return -1;
}

Tarnix::Object* UIPopupList::GetSelectedData()
{
    const int32_t index = IndexOfItem(selectedItem);
    // itemData is checked against its own count because it isn't serialized while items is: a
    // loaded list may have three texts and no data, and then the result is null.
    return index >= 0 && index < itemData->Count() ? (*itemData)[index] : nullptr;
}

UIPopupListAction* UIPopupList::GetSelectedAction()
{
    const int32_t index = IndexOfItem(selectedItem);
    return index >= 0 && index < itemActions->Count() ? (*itemActions)[index] : nullptr;
}

bool UIPopupList::GetColliderEnabled()
{
    // The collider found by ColliderOf takes precedence; a 2D collider is asked only when there is
    // no live one. With neither, the answer is false.
    if (TE::Component* collider = ColliderOf(GetGameObject()); IsLive(collider))
        return ColliderEnabled(collider);
    auto* collider2D = GetGameObject()->GetComponent<TE::Collider2D>();
    return IsLive(collider2D) && collider2D->GetEnabled();
}

void UIPopupList::SetColliderEnabled(bool value)
{
    if (TE::Component* collider = ColliderOf(GetGameObject()); IsLive(collider))
        ::Oxbel::SetColliderEnabled(collider, value);
    else if (auto* collider2D = GetGameObject()->GetComponent<TE::Collider2D>(); IsLive(collider2D))
        collider2D->SetEnabled(value);
}

// ---- Fonts and sizes ----

FontRef UIPopupList::GetBitmapFont()
{
    // glyphFont may be a font itself or a game object carrying one among its behaviours; in the
    // second case the first behaviour that yields a font is used. An empty reference means no
    // font.
    if (FontRef font = FontRef::Of(glyphFont))
        return font;
    if (auto* go = TE::SoftCast<TE::GameObject>(glyphFont); IsLive(go))
    {
        auto* components = go->GetComponents<TE::MonoBehaviour>();
        for (int32_t i = 0; components != nullptr && i < components->GetLength(); ++i)
            if (FontRef font = FontRef::Of((*components)[i]))
                return font;
    }
    return {};
}

// Clears dynamicFont as well, since a live dynamic font would otherwise keep overriding the bitmap
// font in the getters.
void UIPopupList::SetBitmapFont(TE::Object* value)
{
    Collector::StoreReference(&glyphFont, value);
    Collector::StoreReference(&dynamicFont, static_cast<TE::Object*>(nullptr));
}

bool UIPopupList::GetHasFont()
{
    return IsLive(dynamicFont) || static_cast<bool>(GetBitmapFont());
}

TE::Object* UIPopupList::GetAnyFont()
{
    if (IsLive(dynamicFont))
        return dynamicFont;
    return GetBitmapFont().GetObject();
}

// Accepts a bitmap font, a game object carrying one, or a dynamic font, and keeps the matching
// field. Null and other types are ignored, so this setter can't be used to remove a font.
void UIPopupList::SetAnyFont(TE::Object* value)
{
    if (value == nullptr)
        return;
    if (FontRef font = FontRef::Of(value))
    {
        SetBitmapFont(font.GetObject());
        return;
    }
    if (auto* go = TE::SoftCast<TE::GameObject>(value); IsLive(go))
    {
        // GetBitmapFont searches glyphFont, so the object has to be stored before the search. If a
        // font is found it replaces the object; otherwise the object stays.
        Collector::StoreReference(&glyphFont, value);
        if (GetBitmapFont())
            SetBitmapFont(GetBitmapFont().GetObject());
        return;
    }
    // The type is recognised by its exact class name, so a class derived from it would not match.
    if (value->GetClass()->GetName() == std::string("Font"))
    {
        Collector::StoreReference(&glyphFont, static_cast<TE::Object*>(nullptr));
        Collector::StoreReference(&dynamicFont, value);
    }
}

int32_t UIPopupList::BitmapDefaultSize(const FontRef& font)
{
    const int32_t size = font.GetDefaultSize();
    if (size >= 1)
        return size;
    // Stored font data: a default size of 0 would divide the scale by zero.
    if (!warnedFontSize)
    {
        TE::Object* object = font.GetObject();
        TE::Debug::LogWarning(Tarnix::String::New((std::string(kZeroDefaultSize) + Tarnix::Utf8Of(object->GetName())).c_str()), this);
        warnedFontSize = true;
    }
    // Returning textSize makes the scale in GetEffectiveTextScale exactly 1, for example 16 / 16.
    return textSize;
}

// Gives the size to lay text out at, which for a bitmap font is its own default size;
// GetEffectiveTextScale supplies the factor that brings it to textSize. The two must choose the
// font by the same test.
int32_t UIPopupList::GetEffectiveTextSize()
{
    FontRef font = GetBitmapFont();
    if (IsLive(dynamicFont) || !font)
        return textSize;
    return BitmapDefaultSize(font);
}

float UIPopupList::GetEffectiveTextScale()
{
    FontRef font = GetBitmapFont();
    if (IsLive(dynamicFont) || !font)
        return 1.0f;
    // With textSize 16 and a default size of 32 the text is laid out at 32 and scaled by 0.5.
    // Without the casts the integer division would give 0.
    return float(textSize) / float(BitmapDefaultSize(font));
}

float UIPopupList::GetScreenFitScale()
{
    // One padding at the edge, then padding plus text for each item: padding 4, text size 16 and
    // 10 items need 4 + 20 * 10 = 204.
    const float needed = itemPadding.y + (itemPadding.y + float(textSize)) * float(items->Count());
    float available = 0.0f;
    if (ownPanel)
        available = float(TE::Screen::GetHeight());
    else
    {
        // The panel is looked up on first need and kept until it is no longer live.
        if (!IsLive(panel))
            Collector::StoreReference(&panel, UIPanel::FindFor(GetTransform(), false, GetGameObject()->GetLayer()));
        // Without a live panel seen by an orthographic camera there is no height to fit to, so the
        // list keeps its full size.
        if (!IsLive(panel) || !IsLive(panel->anchorCamera) || !panel->anchorCamera->GetOrthographic())
            return 1.0f;
        available = panel->GetHeight();
    }
    // The result only ever shrinks the list: 102 available for 204 needed gives 0.5, while 300
    // available gives 1. The test on `needed` keeps a zero or negative sum, possible with negative
    // padding, out of the division.
    return available < needed && needed > 0.0f ? available / needed : 1.0f;
}

// ---- Items ----

void UIPopupList::Clear()
{
    // The three lists are emptied together because an index stands for the same item in each.
    // selectedItem is left alone; its data and action then read as null.
    items->Clear();
    itemData->Clear();
    itemActions->Clear();
}

// Data and action are added even when null, so that each appended text gets an entry in all three
// lists.
void UIPopupList::AppendItem(Tarnix::String* text, Tarnix::Object* data, UIPopupListAction* action)
{
    items->Add(text);
    itemData->Add(data);
    itemActions->Add(action);
}

// Removes only the first item with this text. The parallel lists may be shorter than items, hence
// the separate bounds tests.
void UIPopupList::DeleteItem(Tarnix::String* text)
{
    const int32_t index = IndexOfItem(text);
    if (index < 0)
        return;
    items->RemoveAt(index);
    if (index < itemData->Count())
        itemData->RemoveAt(index);
    if (index < itemActions->Count())
        itemActions->RemoveAt(index);
}

// Compares data by reference, not by content, and stops at the first match. Passing null removes
// the first item that was added without data.
void UIPopupList::DeleteItemByData(Tarnix::Object* data)
{
    for (int32_t index = 0; index < itemData->Count(); ++index)
        if ((*itemData)[index] == data)
        {
            if (index < items->Count())
                items->RemoveAt(index);
            itemData->RemoveAt(index);
            if (index < itemActions->Count())
                itemActions->RemoveAt(index);
            return;
        }
}

// ---- Notification ----

void UIPopupList::NotifyChange()
{
    // Blocks re-entry: a callback that sets another value still changes selectedItem, but doesn't
    // start a second round of callbacks.
    if (executing)
        return;
    executing = true;
    UIPopupList* previous = current;
    Collector::StoreReference(&current, this);
    // The destructor undoes both changes on every way out, including the early returns and an
    // exception from a callback. Otherwise `executing` would stay set and silence later
    // notifications.
    struct Restore
    {
        UIPopupList* self;
        UIPopupList* previous;
        ~Restore()
        {
            Collector::StoreReference(&current, previous);
            self->executing = false;
        }
    } restore{this, previous};
    if (legacyOnSelect != nullptr)
        legacyOnSelect->Invoke(selectedItem);
    if (!IsLive(this))
        return;
    // The message to the older receiver is a fallback, sent only when onChange holds no valid
    // entry.
    if (EventDelegate::IsValid(onChange))
        EventDelegate::Execute(onChange);
    else if (IsLive(legacyReceiver) && legacyFunctionName != nullptr && legacyFunctionName->GetLength() > 0)
        legacyReceiver->SendMessage(legacyFunctionName, selectedItem, TE::SendMessageOptions::DontRequireReceiver);
    if (!IsLive(this))
        return;
    // The action is looked up last, so if an earlier callback changed the selection, the action of
    // the new item runs. SetValue clears a non-persistent selection only after this method
    // returns, so the item can still be found here.
    if (UIPopupListAction* action = GetSelectedAction())
        action->Invoke();
}

void UIPopupList::CloseCurrent()
{
    StaticClass()->EnsureInitialized();
    // `current` may refer to a destroyed component; then there is nothing to close, but the
    // reference is still dropped.
    if (IsLive(current))
        current->CloseList();
    Collector::StoreReference(&current, static_cast<UIPopupList*>(nullptr));
}

// ---- Engine messages ----

void UIPopupList::Awake()
{
    // A valid onChange replaces the older receiver and function name, which are cleared here.
    if (EventDelegate::IsValid(onChange))
    {
        Collector::StoreReference(&legacyReceiver, static_cast<TE::GameObject*>(nullptr));
        Collector::StoreReference(&legacyFunctionName, static_cast<Tarnix::String*>(nullptr));
    }
    FontRef font = GetBitmapFont();
    if (legacyTextScale != 0.0f)
    {
        // Converts the old relative scale to a text size once: 0.5 with a default size of 32 gives
        // 16. Halves go to the even number in the default rounding mode, so 22.5 becomes 22.
        // Resetting the scale to 0 keeps a later Awake from converting again.
        textSize = font ? int32_t(std::nearbyint(legacyTextScale * float(font.GetDefaultSize()))) : 16;
        legacyTextScale = 0.0f;
    }
    // A bitmap font that only wraps a dynamic one is swapped for the font inside it. One with a
    // replacement is left as it is.
    if (!IsLive(dynamicFont) && font && font.GetIsDynamic() && !font.GetReplacement())
    {
        Collector::StoreReference(&dynamicFont, font.GetDynamicFont());
        Collector::StoreReference(&glyphFont, static_cast<TE::Object*>(nullptr));
    }
}

void UIPopupList::Start()
{
    if (started)
        return;
    started = true;
    if (persistentSelection)
        SetValue(selectedItem);
    else
        Collector::StoreReference(&selectedItem, static_cast<Tarnix::String*>(nullptr));
    if (!IsLive(this))
        return;
    if (IsLive(legacyTextLabel))
    {
        // Turns the old label field into an ordinary onChange entry; the field is then cleared so
        // that the label isn't bound twice.
        EventDelegate::Add(onChange, EventDelegate::New(legacyTextLabel, Tarnix::String::New(kDisplaySelection)));
        Collector::StoreReference(&legacyTextLabel, static_cast<UILabel*>(nullptr));
    }
}

void UIPopupList::OnDisable()
{
    CloseList();
}

void UIPopupList::OnLanguageChanged()
{
    // Calls NotifyChange directly because the selected item is unchanged and SetValue would return
    // early, though listeners have to show it in the new language.
    if (localizeItems)
        NotifyChange();
}

// ---- Pointer and keys ----

void UIPopupList::OnClick()
{
    // A click in the frame recorded in openFrame is dropped; otherwise it could go on to open the
    // list or press the highlighted item below.
    if (openFrame == TE::Time::GetFrameCount())
        return;
    if (!IsLive(openList))
    {
        switch (OpenTrigger(openTrigger))
        {
        // These two modes don't open on a single click: double clicks are handled in
        // OnDoubleClick, and manual opening is left to direct calls of OpenList.
        case OpenTrigger::DoubleClick:
        case OpenTrigger::Manual: return;
        case OpenTrigger::RightClick:
            if (UICamera::currentPointerID != -2)
                return;
            break;
        default: break;
        }
        OpenList();
    }
    else if (IsLive(highlightedLabel))
        ItemPressed(highlightedLabel->GetGameObject(), true);
}

void UIPopupList::OnDoubleClick()
{
    if (openTrigger == int32_t(OpenTrigger::DoubleClick))
        OpenList();
}

void UIPopupList::OnNavigate(TE::KeyCode key)
{
    if (!GetEnabled() || current != this)
        return;
    // With nothing highlighted the search starts from the first label, so a step forward lands on
    // index 1.
    int32_t index = labelList->IndexOf(highlightedLabel);
    if (index < 0)
        index = 0;
    // Key 274 steps towards the end and 273 towards the start. The highlight stops at both ends:
    // with three labels, a step forward from index 2 does nothing.
    if (int32_t(key) == 274 && index + 1 < labelList->Count())
        MoveHighlight((*labelList)[index + 1], false);
    else if (int32_t(key) == 273 && index > 0)
        MoveHighlight((*labelList)[index - 1], false);
}

void UIPopupList::OnKey(TE::KeyCode key)
{
    if (!GetEnabled() || current != this)
        return;
    UICamera* events = UICamera::current;
    // Key 0 is excluded so that a cancel key left at 0 can't match. The call goes through
    // OnSelect, so the list stays open if the selected object lies inside it.
    if (IsLive(events) && int32_t(key) != 0 && (int32_t(key) == events->cancelKeyA || int32_t(key) == events->cancelKeyB))
        OnSelect(false);
}

void UIPopupList::OnSelect(bool isSelected)
{
    if (isSelected)
        return;
    TE::GameObject* selected = UICamera::GetSelectedObject();
    // Selection moving to the open list or one of its children is part of using it, so the list
    // must not close then.
    if (IsLive(selected) && IsLive(openList) && (selected == openList || OxbelTools::IsChild(openList->GetTransform(), selected->GetTransform())))
        return;
    CloseList();
}

// ---- Items' events ----

UILabel* UIPopupList::LabelOf(TE::GameObject* go)
{
    // Destroyed labels are skipped, and an object that isn't an item of this list gives null.
    for (int32_t i = 0; i < labelList->Count(); ++i)
        if (UILabel* label = (*labelList)[i]; IsLive(label) && label->GetGameObject() == go)
            return label;
    return nullptr;
}

// Only entering an item matters; when the pointer leaves, the last highlight stays.
void UIPopupList::ItemHovered(TE::GameObject* go, bool isOver)
{
    if (isOver)
        if (UILabel* label = LabelOf(go))
            MoveHighlight(label, false);
}

void UIPopupList::ItemPressed(TE::GameObject* go, bool isPressed)
{
    // With any other selectTrigger a press chooses nothing, and releases are ignored in every
    // case.
    if (isPressed && selectTrigger == 0)
        ItemChosen(go);
}

void UIPopupList::ItemChosen(TE::GameObject* go)
{
    // The highlight jumps without a tween, since the list closes at the end of this method.
    if (UILabel* label = LabelOf(go))
        MoveHighlight(label, true);
    if (!IsLive(this) || !IsLive(go))
        return;
    auto* listener = go->GetComponent<UIEventListener>();
    Tarnix::Object* parameter = IsLive(listener) ? listener->parameter : nullptr;
    // The item's text travels in the listener's parameter. Anything that isn't exactly a string
    // becomes null, which clears the selection without notifying.
    SetValue(parameter != nullptr && parameter->GetClass() == Tarnix::String::StaticClass() ? static_cast<Tarnix::String*>(parameter) : nullptr);
    if (!IsLive(this))
        return;
    PlayClickSounds(GetGameObject());
    // Closing comes last, after the item's parameter has been read and the callbacks and sounds
    // have run, any of which may have ended this component.
    if (IsLive(this))
        CloseList();
}

// ---- The highlight ----

void UIPopupList::MoveHighlight(UILabel* label, bool instant)
{
    if (!IsLive(highlight))
        return;
    // Must be stored before the next line, because HighlightTarget computes the position from
    // highlightedLabel.
    Collector::StoreReference(&highlightedLabel, label);
    const TE::Vector3 target = HighlightTarget();
    if (instant || !animated)
    {
        highlight->GetTransform()->SetLocalPosition(target);
        return;
    }
    TweenPosition* tween = TweenPosition::Begin(highlight->GetGameObject(), 0.1f, target);
    if (IsLive(tween))
        tween->easing = int32_t(UITweener::Easing::EaseOut);
    // The flag keeps repeated moves from starting a second coroutine while one is following the
    // highlight; they only begin the tween anew towards the latest target.
    if (!highlightTweening && IsLive(this))
    {
        highlightTweening = true;
        StartCoroutine(Tarnix::String::New(kFollowHighlight));
    }
}

TE::Vector3 UIPopupList::HighlightTarget()
{
    // Without a live label or highlight the target is the origin.
    if (!IsLive(highlightedLabel) || !IsLive(highlight))
        return TE::Vector3{};
    AtlasRef atlas = AtlasRef::Of(spriteAtlas);
    const float s = atlas ? atlas.GetPixelSize() : 1.0f;
    const TE::Vector4 border = highlight->GetBorder();
    const TE::Vector3 at = highlightedLabel->GetTransform()->GetLocalPosition();
    // Shifts the label's position outwards by the sprite's left and top border, in atlas pixel
    // size. A label at (10, -20) with border x 4, w 6 and pixel size 0.5 gives (8, -17). Without
    // an atlas the factor is 1.
    return TE::Vector3{at.x - border.x * s, at.y + border.w * s, 1.0f};
}

// Serves as the type initializer and as the reset in ResetUIPopupListState. Zero in fadeOutEnd
// ends any fade that GetAnyOpen would still report.
void UIPopupList::Cctor()
{
    Collector::StoreReference(&current, static_cast<UIPopupList*>(nullptr));
    Collector::StoreReference(&openList, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&openedFromObject, static_cast<TE::GameObject*>(nullptr));
    fadeOutEnd = 0.0f;
}

void ResetUIPopupListState()
{
    // Running the initializer first keeps it from running later and wiping new state. The open
    // list has to be destroyed before Cctor, which drops the reference to it.
    UIPopupList::StaticClass()->EnsureInitialized();
    if (IsLive(UIPopupList::openList))
        TE::Object::DestroyImmediate(UIPopupList::openList);
    UIPopupList::Cctor();
}

void RegisterUIPopupList(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIPopupList;
    ClassBuilder<UIPopupListAction>(game, "", "UIPopupListAction", TypeAttributes::Public | TypeAttributes::Sealed).Method("Invoke", &UIPopupListAction::Invoke);
    // The class is created first because the nested types attach to it; Extend further down adds
    // members to this same class.
    Class* popup = ClassBuilder<Self>(game, "", "UIPopupList");
    ClassBuilder<Self::Placement>(popup, "Placement");
    ClassBuilder<Self::OpenTrigger>(popup, "OpenTrigger");
    ClassBuilder<UIPopupListLegacyCallback>(popup, "LegacyEvent", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIPopupListLegacyCallback::Invoke);
    RegisterUIPopupListLoops(game);
    // Field and method names here are what the runtime looks up, so renaming a C++ member must not
    // change them. kFollowHighlight, for instance, is the name MoveHighlight hands to
    // StartCoroutine. Fields marked NotSerialized, such as itemData and itemActions, start empty
    // after loading even when items does not.
    ClassBuilder<Self>::Extend(popup)
        .Field("spriteAtlas", &Self::spriteAtlas)
        .Field("glyphFont", &Self::glyphFont)
        .Field("dynamicFont", &Self::dynamicFont)
        .Field("textSize", &Self::textSize)
        .Field("textStyle", &Self::textStyle)
        .Field("backgroundSpriteName", &Self::backgroundSpriteName)
        .Field("highlightSpriteName", &Self::highlightSpriteName)
        .Field("backgroundImage", &Self::backgroundImage)
        .Field("highlightImage", &Self::highlightImage)
        .Field("placement", &Self::placement)
        .Field("selectTrigger", &Self::selectTrigger)
        .Field("textAlignment", &Self::textAlignment)
        .Field("items", &Self::items)
        .Field("itemData", &Self::itemData, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("itemActions", &Self::itemActions, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("itemPadding", &Self::itemPadding)
        .Field("textColor", &Self::textColor)
        .Field("backgroundColor", &Self::backgroundColor)
        .Field("highlightColor", &Self::highlightColor)
        .Field("animated", &Self::animated)
        .Field("localizeItems", &Self::localizeItems)
        .Field("textModifier", &Self::textModifier)
        .Field("ownPanel", &Self::ownPanel)
        .Field("overlap", &Self::overlap)
        .Field("openTrigger", &Self::openTrigger)
        .Field("onChange", &Self::onChange)
        .Field("persistentSelection", &Self::persistentSelection)
        .Field("legacyReceiver", &Self::legacyReceiver, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyFunctionName", &Self::legacyFunctionName, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyTextScale", &Self::legacyTextScale, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyTextLabel", &Self::legacyTextLabel, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyOnSelect", &Self::legacyOnSelect, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("selectedItem", &Self::selectedItem, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Field("panel", &Self::panel, kRunTime)
        .Field("background", &Self::background, kRunTime)
        .Field("highlight", &Self::highlight, kRunTime)
        .Field("highlightedLabel", &Self::highlightedLabel, kRunTime)
        .Field("labelList", &Self::labelList, kRunTime)
        .Field("backgroundBorder", &Self::backgroundBorder, kRunTime)
        .Field("selection", &Self::selection, kRunTime)
        .Field("openFrame", &Self::openFrame, kRunTime)
        .Field("startPosition", &Self::startPosition, kRunTime)
        .Field("executing", &Self::executing, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Field("highlightTweening", &Self::highlightTweening, kRunTime)
        .Field("warnedFontSize", &Self::warnedFontSize, kRunTime)
        .StaticField("current", &Self::current)
        .StaticField("openList", &Self::openList, RH::kPrivateStatic)
        .StaticField("openedFrom", &Self::openedFromObject, RH::kPrivateStatic)
        .StaticField("fadeOutEnd", &Self::fadeOutEnd, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_isOpen", &Self::GetAnyOpen, RH::kAccessor)
        .Method("get_value", &Self::GetValue, RH::kAccessor)
        .Method("set_value", RH::Member<Self, void(String*)>(&Self::SetValue), RH::kAccessor)
        .Method("SetValue", RH::Member<Self, void(String*, bool)>(&Self::SetValue))
        .Method("get_selectedData", &Self::GetSelectedData, RH::kAccessor)
        .Method("get_colliderEnabled", &Self::GetColliderEnabled, RH::kAccessor)
        .Method("set_colliderEnabled", RH::Member<Self, void(bool)>(&Self::SetColliderEnabled), RH::kAccessor)
        .Method("get_hasFont", &Self::GetHasFont, RH::kAccessor)
        .Method("get_anyFont", &Self::GetAnyFont, RH::kAccessor)
        .Method("set_anyFont", &Self::SetAnyFont, RH::kAccessor)
        .Method("set_bitmapFont", &Self::SetBitmapFont, RH::kAccessor)
        .Method("get_effectiveTextSize", &Self::GetEffectiveTextSize, RH::kAccessor)
        .Method("get_effectiveTextScale", &Self::GetEffectiveTextScale, RH::kAccessor)
        .Method("get_screenFitScale", &Self::GetScreenFitScale, RH::kAccessor)
        .Method("Clear", &Self::Clear)
        .Method("AppendItem", RH::Member<Self, void(String*)>(&Self::AppendItem))
        .Method("AppendItem", RH::Member<Self, void(String*, UIPopupListAction*)>(&Self::AppendItem))
        .Method("AppendItem", RH::Member<Self, void(String*, Object*, UIPopupListAction*)>(&Self::AppendItem))
        .Method("DeleteItem", &Self::DeleteItem)
        .Method("DeleteItemByData", &Self::DeleteItemByData)
        .Method("NotifyChange", &Self::NotifyChange, MethodAttributes::Family)
        .Method("CloseCurrent", &Self::CloseCurrent)
        .Method("Awake", &Self::Awake, MethodAttributes::Family)
        .Method("Start", &Self::Start, MethodAttributes::Family)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Family)
        .Method("OnClick", &Self::OnClick, MethodAttributes::Family)
        .Method("OnDoubleClick", &Self::OnDoubleClick, MethodAttributes::Family)
        .Method("OnNavigate", &Self::OnNavigate, MethodAttributes::Family)
        .Method("OnKey", &Self::OnKey, MethodAttributes::Family)
        .Method("OnLanguageChanged", &Self::OnLanguageChanged, MethodAttributes::Family)
        .Method("MoveHighlight", &Self::MoveHighlight, MethodAttributes::Family)
        .Method("HighlightTarget", &Self::HighlightTarget, MethodAttributes::Family)
        .Method("ItemHovered", &Self::ItemHovered, MethodAttributes::Family)
        .Method("ItemPressed", &Self::ItemPressed, MethodAttributes::Family)
        .Method("ItemChosen", &Self::ItemChosen, MethodAttributes::Family)
        .Method("OnSelect", &Self::OnSelect, MethodAttributes::Family)
        .Method("CloseList", &Self::CloseList)
        .Method("FadeIn", &Self::FadeIn, MethodAttributes::Family)
        .Method("SlideIn", &Self::SlideIn, MethodAttributes::Family)
        .Method("GrowIn", &Self::GrowIn, MethodAttributes::Family)
        .Method("FadeAndSlideIn", &Self::FadeAndSlideIn, MethodAttributes::Family)
        .Method("OpenList", &Self::OpenList)
        .Method(Self::kWatchSelection, &Self::WatchSelection, MethodAttributes::Family)
        .Method(Self::kFollowHighlight, &Self::FollowHighlight, MethodAttributes::Family);
    // The links are plain function pointers, so code using them needs no knowledge of this class.
    // The lambdas must therefore stay free of captures.
    KitLinks& links = GetKitLinks();
    links.popupListOpen = &UIPopupList::GetAnyOpen;
    // A destroyed list is reported as null, so callers don't receive a dead object.
    links.openPopupList = [] { return IsLive(UIPopupList::openList) ? UIPopupList::openList : static_cast<TE::GameObject*>(nullptr); };
    links.popupListOpener = &UIPopupList::GetOpenedFrom;
    links.currentPopupValue = [](bool& localize) -> Tarnix::String* {
        UIPopupList* list = UIPopupList::current;
        // `localize` is written only when there is a live current list, so the caller has to set
        // it beforehand.
        if (!IsLive(list))
            return nullptr;
        localize = list->localizeItems;
        return list->GetValue();
    };
}
} // namespace Oxbel
