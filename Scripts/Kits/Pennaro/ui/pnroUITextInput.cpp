/*
 * Holds the text of an input field and keeps its label, hint, caret and focus visuals in step with
 * it. Taps on focusItem and touches elsewhere move the focus; while it is held, text arrives
 * through KeyStep, run on FrameInputDone, or through a coroutine that watches the platform
 * keyboard. Both paths store through set_Text, which cuts and displays the value, and then call
 * FireTextChanged. Callbacks of visuals and listeners can destroy the field, so ShowHint, HideHint
 * and the focus methods return false once it is gone and their callers stop.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUITextInput.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/ui/MaskedLogScope.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Pennaro
{
namespace TextInputParts
{
// Characters are code points: a surrogate pair is never split.
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-16 units of the character starting at i.
size_t CharUnits(std::u16string_view s, size_t i)
{
    // A lone surrogate counts as one unit, so loops that advance by this result keep moving. The
    // test i + 1 < s.size() keeps s[i + 1] in range at the last unit.
    return i + 1 < s.size() && IsHighSurrogate(s[i]) && IsLowSurrogate(s[i + 1]) ? 2 : 1;
}

int32_t CharCount(std::u16string_view s)
{
    int32_t count = 0;
    for (size_t i = 0; i < s.size(); i += CharUnits(s, i))
        ++count;
    return count;
}

// Counts characters but returns units: a limit of 2 on a letter, a surrogate pair and another
// letter keeps 3 units. The result is a view into s, so the characters of s must outlive it.
std::u16string_view FirstChars(std::u16string_view s, int32_t count)
{
    size_t i = 0;
    for (int32_t n = 0; n < count && i < s.size(); ++n)
        i += CharUnits(s, i);
    return s.substr(0, i);
}

void DropLastChar(std::u16string& s)
{
    if (s.empty())
        return;
    const bool pair = s.size() >= 2 && IsLowSurrogate(s.back()) && IsHighSurrogate(s[s.size() - 2]);
    s.resize(s.size() - (pair ? 2 : 1));
}

std::u16string_view View(Tarnix::String* s)
{
    return s != nullptr ? std::u16string_view(s->GetChars(), static_cast<size_t>(s->GetLength())) : std::u16string_view();
}

Tarnix::String* NewText(std::u16string_view s)
{
    return Tarnix::String::NewUtf16(s.data(), static_cast<int32_t>(s.size()));
}

// The value as the field keeps it: at most maxChars characters.
Tarnix::String* CutToLimit(Tarnix::String* value, int32_t maxChars)
{
    const std::u16string_view whole = View(value);
    const std::u16string_view kept = FirstChars(whole, std::max(maxChars, 0));
    // The same object is returned when nothing is cut, which spares a copy. A null value becomes a
    // new string, so the result can be stored as the text. A negative maxChars acts as 0.
    return value != nullptr && kept.size() == whole.size() ? value : NewText(kept);
}

bool IsPlatform(int32_t platform, std::initializer_list<int32_t> platforms)
{
    return std::find(platforms.begin(), platforms.end(), platform) != platforms.end();
}

// Looks up the glyph for 32, the code of the space, in the map or the table, whichever the font
// uses. A missing font or glyph gives 0, so the caret just gets no extra shift. The table is
// indexed by code, hence the length test.
float SpaceAdvance(pnroTextMesh* label)
{
    pnroFontData* font = label->get_fontAsset();
    font = IsLive(font) ? font->GetEffective() : nullptr;
    if (!IsLive(font))
        return 0.0f;
    pnroGlyph* glyph = nullptr;
    if (font->useGlyphMap)
    {
        font->BuildGlyphMap();
        if (font->glyphMap != nullptr)
            font->glyphMap->TryGetValue(32, glyph);
    }
    else if (font->glyphTable != nullptr && font->glyphTable->GetLength() > 32)
        glyph = (*font->glyphTable)[32];
    return glyph != nullptr ? glyph->stepX : 0.0f;
}

TE::Renderer* RendererOf(pnroTextMesh* label)
{
    TE::Renderer* renderer = label->GetRenderer();
    if (renderer == nullptr)
        RaiseNullReference();
    return renderer;
}

// Activates or deactivates the object unless it already is; the change runs its components'
// callbacks.
void SetShown(TE::GameObject* object, bool shown)
{
    if (object->GetActiveSelf() != shown)
        object->SetActive(shown);
}

TE::GameObject* RequiredObject(TE::Component* component)
{
    if (!IsLive(component))
        RaiseNullReference();
    return component->GetGameObject();
}
} // namespace TextInputParts

using namespace TextInputParts;

int32_t pnroUITextInput::Platform()
{
    return platformForTests >= 0 ? platformForTests : TE::Application::GetPlatform();
}

void pnroUITextInput::Ctor()
{
    fieldWidth = 1.0f;
    maxChars = 30;
    Tarnix::Collector::StoreReference(&maskGlyph, Text("*"));
    Tarnix::Collector::StoreReference(&changedMessage, Text(""));
    Tarnix::Collector::StoreReference(&text, Text(""));
}

void pnroUITextInput::SubscribeLayout(pnroUILayout* layout, bool add)
{
    if (IsLive(layout))
        ChangeSubscription(layout, &pnroUILayout::add_EdgesMoved, &pnroUILayout::remove_EdgesMoved, add,
                           HandlerOf<pnroUILayoutSignal>(this, "OnInputReshaped", 2));
}

void pnroUITextInput::set_InputLayout(pnroUILayout* layout)
{
    if (layout == inputLayout)
        return;
    // The old layout is left before the field forgets it, as its edge moves would otherwise go on
    // changing fieldWidth.
    SubscribeLayout(inputLayout, false);
    Tarnix::Collector::StoreReference(&inputLayout, layout);
    SubscribeLayout(inputLayout, true);
}

TE::GameObject* pnroUITextInput::get_MessageTarget()
{
    return IsLive(focusItem) ? focusItem->notifyTarget : nullptr;
}

void pnroUITextInput::set_MessageTarget(TE::GameObject* target)
{
    if (IsLive(focusItem) && focusItem->notifyTarget != target)
        Tarnix::Collector::StoreReference(&focusItem->notifyTarget, target);
}

// The cut value is stored before it is shown. RefreshCaret comes last because it reads the label's
// bounds, which ShowValue has just renewed, and is skipped when ShowValue returns false.
// TextChanged isn't raised here but by the input paths, so setting the text from code is quiet.
void pnroUITextInput::set_Text(Tarnix::String* value)
{
    if (value == nullptr)
        value = Text("");
    if (SameText(value, text))
        return;
    Tarnix::Collector::StoreReference(&text, CutToLimit(value, maxChars));
    if (ShowValue(text) && focused)
        RefreshCaret();
}

void pnroUITextInput::SetFocus(bool on)
{
    if (!focused && on)
        GainFocus();
    else if (focused && !on)
        LoseFocus();
}

void pnroUITextInput::Awake()
{
    // nativeKeyboard is settled here because SetKeysHooked uses it to leave KeyStep unhooked on
    // phones, where the keyboard watch delivers the text.
    const int32_t platform = Platform();
    nativeKeyboard = platform == kIPhonePlayer || platform == kAndroidPlayer;
    if (RefreshStateVisuals())
        ShowHint();
}

void pnroUITextInput::Start()
{
    started = true;
    if (pnroUIManager* manager = pnroUIManager::SharedIfPresent())
        manager->add_AnyTouchBegan(HandlerOf<pnroUISignal>(this, "OnAnyTouchBegan", 0));
    pressHooked = true;
}

void pnroUITextInput::SubscribePresses(bool add)
{
    if (IsLive(focusItem))
        ChangeSubscription(focusItem, &pnroUIItem::add_Tapped, &pnroUIItem::remove_Tapped, add,
                           HandlerOf<pnroUISignal>(this, "OnFocusItemTapped", 0));
}

void pnroUITextInput::OnEnable()
{
    // At the first enable started is still false, and Start makes this subscription; later enables
    // make it here. pressHooked prevents a second one.
    if (started && !pressHooked)
        if (pnroUIManager* manager = pnroUIManager::SharedIfPresent())
            manager->add_AnyTouchBegan(HandlerOf<pnroUISignal>(this, "OnAnyTouchBegan", 0));
    SubscribeLayout(inputLayout, true);
    SubscribePresses(true);
}

void pnroUITextInput::OnDisable()
{
    if (pnroUIManager* manager = pnroUIManager::SharedIfPresent())
    {
        manager->remove_AnyTouchBegan(HandlerOf<pnroUISignal>(this, "OnAnyTouchBegan", 0));
        if (!nativeKeyboard && keysHooked)
            manager->remove_FrameInputDone(HandlerOf<pnroUISignal>(this, "KeyStep", 0));
    }
    pressHooked = false;
    SubscribePresses(false);
    keysHooked = false;
    SubscribeLayout(inputLayout, false);
}

void pnroUITextInput::OnFocusItemTapped()
{
    if (!focused)
        GainFocus();
}

void pnroUITextInput::OnAnyTouchBegan()
{
    if (focused && pnroUIManager::Shared()->GetPressedItem() != focusItem)
        LoseFocus();
}

void pnroUITextInput::SetKeysHooked(bool hooked)
{
    // keysHooked mirrors the subscription, so an equal request has to return here or KeyStep would
    // be added twice.
    if (nativeKeyboard || keysHooked == hooked)
        return;
    pnroUISignal* step = HandlerOf<pnroUISignal>(this, "KeyStep", 0);
    if (hooked)
        pnroUIManager::Shared()->add_FrameInputDone(step);
    else
        pnroUIManager::Shared()->remove_FrameInputDone(step);
    keysHooked = hooked;
}

// focused is set before the visuals are refreshed, because they are shown from it and their
// callbacks may call SetFocus(false), which acts only when the focus is held.
bool pnroUITextInput::GainFocus()
{
    if (Tarnix::IsNullOrEmpty(text) && !HideHint())
        return false;
    focused = true;
    SetKeysHooked(true);
    if (!RefreshStateVisuals())
        return false;
    // A visual's callbacks may have ended the focus again.
    if (!focused)
        return true;
    RefreshCaret();
    // On the editor platforms no platform keyboard is opened, so the text comes from KeyStep
    // alone.
    if (IsPlatform(Platform(), {kEditorPlatforms[0], kEditorPlatforms[1]}))
        return true;
    // The platform keyboard shows no text line of its own: the field shows the text.
    TE::TouchScreenKeyboard::SetHideInput(true);
    Tarnix::Collector::StoreReference(&keyboard, TE::TouchScreenKeyboard::Open(text, TE::TouchScreenKeyboardType::Default, false, false, masked, false));
    auto* watch = static_cast<pnroTextInputKeyboardWatch*>(pnroTextInputKeyboardWatch::StaticClass()->NewObject());
    // The watch must know its field and keyboard before StartCoroutine, as its first step reads
    // both.
    Tarnix::Collector::StoreReference(&watch->field, this);
    Tarnix::Collector::StoreReference(&watch->watched, keyboard);
    // The first step runs at once.
    StartCoroutine(reinterpret_cast<Tarnix::IEnumerator*>(watch));
    return IsLive(this);
}

bool pnroUITextInput::LoseFocus()
{
    if (Tarnix::IsNullOrEmpty(text) && !ShowHint())
        return false;
    focused = false;
    SetKeysHooked(false);
    if (!RefreshStateVisuals())
        return false;
    // A keyboard that isn't done is closed here. Dropping the reference then makes MoveNext end
    // the watch, as keyboard no longer equals watched.
    if (keyboard != nullptr)
    {
        if (!keyboard->GetDone())
            keyboard->SetActive(false);
        Tarnix::Collector::StoreReference(&keyboard, static_cast<TE::TouchScreenKeyboard*>(nullptr));
    }
    return true;
}

// Without a keyboard the answer is the current text, so callers find no difference and change
// nothing.
Tarnix::String* pnroUITextInput::KeyboardValue()
{
    if (keyboard == nullptr)
        return text;
    // Compared cut, as it would be stored: a longer keyboard text is one edit, not one a frame.
    Tarnix::String* typed = keyboard->GetText();
    return CutToLimit(typed != nullptr ? typed : Text(""), maxChars);
}

// Gathers the frame's typed characters into one edit. On a text of "x", typing "ab", a delete and
// "c" gives "xac" with a single TextChanged.
void pnroUITextInput::KeyStep()
{
    std::u16string next(View(text));
    bool changed = false;
    Tarnix::String* typed = TE::Input::GetInputString();
    // Each character acts on the running value, so a delete after typing in the same frame
    // removes the last typed character.
    for (char16_t ch : View(typed))
    {
        if (ch == kDeleteChar)
        {
            DropLastChar(next);
            changed = true;
        }
        else if (ch == kLineFeedChar || ch == kReturnChar || ch == kTabChar || ch == kEscapeChar)
            continue;
        else
        {
            next.push_back(ch);
            changed = true;
        }
    }
    Tarnix::String* fromKeyboard = KeyboardValue();
    const bool keyboardChanged = !SameText(fromKeyboard, text);
    if (!keyboardChanged && !changed)
        return;
    // If both sources changed, the keyboard's text wins: it is a whole value, not characters to
    // add.
    set_Text(keyboardChanged ? fromKeyboard : NewText(next));
    if (IsLive(this))
        FireTextChanged();
}

bool pnroUITextInput::TakeKeyboardText()
{
    Tarnix::String* typed = KeyboardValue();
    if (SameText(typed, text))
        return true;
    set_Text(typed);
    return IsLive(this) && FireTextChanged();
}

// True keeps the coroutine going. When the keyboard has ended, its last text is taken before
// LoseFocus, which drops the reference and would lose an edit made since the previous step.
bool pnroUITextInput::WatchKeyboard()
{
    if (keyboard != nullptr && !keyboard->GetDone() && keyboard->GetActive())
        return TakeKeyboardText();
    // Done, hidden or gone: its last text is copied once more.
    if (keyboard != nullptr && !TakeKeyboardText())
        return false;
    if (focused)
        LoseFocus();
    return false;
}

bool pnroUITextInput::FireTextChanged()
{
    // A masked field's listeners and receivers cannot log its value.
    MaskedLogScope scope(masked);
    void* arguments[] = {this};
    if (!scope.Run([&] { UIEvents::Raise(TextChanged, arguments); }, this) || !IsLive(this))
        return IsLive(this);
    TE::GameObject* target = get_MessageTarget();
    if (IsLive(target) && !Tarnix::IsNullOrEmpty(changedMessage))
        scope.Run([&] { target->SendMessage(changedMessage, this, TE::SendMessageOptions::RequireReceiver); }, this);
    return IsLive(this);
}

bool pnroUITextInput::ShowValue(Tarnix::String* value)
{
    std::u16string shown(View(value));
    if (masked)
    {
        const std::u16string_view glyph = View(maskGlyph);
        // Only the first character of maskGlyph is used, both units if it is a pair; an empty
        // maskGlyph falls back to kDefaultMaskChar.
        const std::u16string_view mask = glyph.empty() ? std::u16string_view(&kDefaultMaskChar, 1) : glyph.substr(0, CharUnits(glyph, 0));
        std::u16string masks;
        for (int32_t n = CharCount(shown); n > 0; --n)
            masks.append(mask);
        shown = masks;
    }
    // Characters leave the front until the rest fits.
    for (;;)
    {
        if (!IsLive(valueLabel))
            RaiseNullReference();
        // The width can be measured only after the content is set and committed, so each pass does
        // both. Only the shown copy is shortened; text keeps the whole value.
        valueLabel->set_content(NewText(shown));
        pnroTextMesh::CommitAllPending();
        if (!IsLive(this) || !IsLive(valueLabel))
            return false;
        // Dividing by the label's scale turns the world width into the label's units. With
        // fieldWidth 1 and characters 0.3 wide, four measure 1.2, so the first goes and three at
        // 0.9 stay.
        const float width = RendererOf(valueLabel)->GetBounds().GetSize().x / valueLabel->GetTransform()->GetLossyScale().x;
        if (shown.empty() || !(width > fieldWidth))
            break;
        shown.erase(0, CharUnits(shown, 0));
    }
    // The hint returns only for an empty display with no keys hooked, so deleting everything while
    // KeyStep is hooked keeps the value label.
    return !shown.empty() || keysHooked ? HideHint() : ShowHint();
}

void pnroUITextInput::RefreshCaret()
{
    if (!IsLive(valueLabel) || !IsLive(caret))
        RaiseNullReference();
    float a = 2.0f;
    float b = 0.002f;
    // Adding 3 before the second % maps negative alignments into 0 to 2 as well: -1 gives 2.
    switch ((static_cast<int32_t>(valueLabel->get_alignment()) % 3 + 3) % 3)
    {
    case 2:
        a = -2.0f;
        b = 0.012f;
        break;
    case 1: a = 1.0f; break;
    default: break;
    }
    const std::u16string_view value = View(text);
    // b is multiplied by a below, so with a at 2 half the space's advance moves the caret by a
    // whole one.
    if (!value.empty() && value.back() == u' ')
        b += SpaceAdvance(valueLabel) * valueLabel->get_glyphScale().x * 0.5f;
    // extents is half the size. For e / s = 3 and a label at x 0, a at 2 puts the caret at 2 *
    // (0.002 + 3) = 6.004, just past the full width, and a at 1 puts it at 3.002, just past half.
    const float e = RendererOf(valueLabel)->GetBounds().extents.x;
    const float s = GetTransform()->GetLossyScale().x;
    TE::Transform* caretTransform = caret->GetTransform();
    const TE::Vector3 p = caretTransform->GetLocalPosition();
    caretTransform->SetLocalPosition(TE::Vector3{a * (b + e / s) + valueLabel->GetTransform()->GetLocalPosition().x, p.y, p.z});
}

// SetShown can run callbacks that destroy the field, so each change is followed by a check, and
// false tells the caller to stop. The two visuals are optional, while a missing caret raises a
// null reference.
bool pnroUITextInput::RefreshStateVisuals()
{
    if (IsLive(idleVisual))
    {
        SetShown(idleVisual, !focused);
        if (!IsLive(this))
            return false;
    }
    if (IsLive(focusVisual))
    {
        SetShown(focusVisual, focused);
        if (!IsLive(this))
            return false;
    }
    if (!IsLive(caret))
        RaiseNullReference();
    SetShown(caret, focused);
    return IsLive(this);
}

// hintShown is set before the labels change, so a nested call from a callback returns at once. The
// hint's text is committed before its object is shown, and the value label is hidden last.
bool pnroUITextInput::ShowHint()
{
    if (hintShown)
        return true;
    hintShown = true;
    if (IsLive(hintLabel))
    {
        hintLabel->set_content(hintText != nullptr ? hintText : Text(""));
        pnroTextMesh::CommitAllPending();
        if (!IsLive(this))
            return false;
        if (IsLive(hintLabel))
        {
            SetShown(hintLabel->GetGameObject(), true);
            if (!IsLive(this))
                return false;
        }
    }
    SetShown(RequiredObject(valueLabel), false);
    return IsLive(this);
}

bool pnroUITextInput::HideHint()
{
    if (!hintShown)
        return true;
    hintShown = false;
    if (IsLive(hintLabel))
    {
        SetShown(hintLabel->GetGameObject(), false);
        if (!IsLive(this))
            return false;
    }
    SetShown(RequiredObject(valueLabel), true);
    return IsLive(this);
}

void pnroUITextInput::OnInputReshaped(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    fieldWidth += deltaMax.x - deltaMin.x;
    // Shown again at the new width.
    Tarnix::String* value = text;
    // set_Text returns early for a value equal to text, so text is replaced first; otherwise the
    // label would keep the fit made for the old width.
    Tarnix::Collector::StoreReference(&text, Text(""));
    set_Text(value);
}

// The watch ends when its field is gone or holds another keyboard, so after a new focus an older
// watch can't copy text or end that focus.
bool pnroTextInputKeyboardWatch::MoveNext()
{
    if (!IsLive(field) || field->keyboard != watched)
        return false;
    return field->WatchKeyboard();
}

void RegisterUITextInput(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUITextInput;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroUITextInputSignal>(game, "", "pnroUITextInputSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    // Handlers are bound by method name, so names like "KeyStep" and "OnInputReshaped" have to
    // stay equal to the strings given to HandlerOf.
    ClassBuilder<Self>(game, "", "pnroUITextInput")
        .Field("focusItem", &Self::focusItem)
        .Field("valueLabel", &Self::valueLabel)
        .Field("hintLabel", &Self::hintLabel)
        .Field("idleVisual", &Self::idleVisual)
        .Field("focusVisual", &Self::focusVisual)
        .Field("caret", &Self::caret)
        .Field("fieldWidth", &Self::fieldWidth)
        .Field("maxChars", &Self::maxChars)
        .Field("hintText", &Self::hintText)
        .Field("masked", &Self::masked)
        .Field("maskGlyph", &Self::maskGlyph)
        .Field("inputLayout", &Self::inputLayout)
        .Field("focused", &Self::focused)
        .Field("started", &Self::started)
        .Field("pressHooked", &Self::pressHooked)
        .Field("keyboard", &Self::keyboard, kRunTime)
        .Field("nativeKeyboard", &Self::nativeKeyboard)
        .Field("keysHooked", &Self::keysHooked)
        .Field("hintShown", &Self::hintShown)
        .Field("TextChanged", &Self::TextChanged, kRunTime)
        .Field("changedMessage", &Self::changedMessage)
        .Field("text", &Self::text)
        .Constructor<&Self::Ctor>()
        .Method("get_InputLayout", &Self::get_InputLayout, RH::kAccessor)
        .Method("set_InputLayout", &Self::set_InputLayout, RH::kAccessor)
        .Method("get_MessageTarget", &Self::get_MessageTarget, RH::kAccessor)
        .Method("set_MessageTarget", &Self::set_MessageTarget, RH::kAccessor)
        .Method("get_IsFocused", &Self::get_IsFocused, RH::kAccessor)
        .Method("get_Text", &Self::get_Text, RH::kAccessor)
        .Method("set_Text", &Self::set_Text, RH::kAccessor)
        .Method("SetFocus", &Self::SetFocus)
        .Method("Awake", &Self::Awake, kMessage)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnFocusItemTapped", &Self::OnFocusItemTapped, kMessage)
        .Method("OnAnyTouchBegan", &Self::OnAnyTouchBegan, kMessage)
        .Method("KeyStep", &Self::KeyStep, kMessage)
        .Method("OnInputReshaped", &Self::OnInputReshaped, kMessage)
        .PNRO_UI_EVENT_METHODS(Self, TextChanged);
    // StartCoroutine receives the watch cast to IEnumerator, so the interface and its methods have
    // to be registered with the class.
    ClassBuilder<pnroTextInputKeyboardWatch>(game, "", "pnroTextInputKeyboardWatch")
        .Field("field", &pnroTextInputKeyboardWatch::field, FieldAttributes::Private)
        .Field("watched", &pnroTextInputKeyboardWatch::watched, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &pnroTextInputKeyboardWatch::MoveNext)
        .Method("get_Current", &pnroTextInputKeyboardWatch::GetCurrent, RH::kAccessor)
        .Method("Reset", &pnroTextInputKeyboardWatch::Reset);
}
} // namespace Pennaro
