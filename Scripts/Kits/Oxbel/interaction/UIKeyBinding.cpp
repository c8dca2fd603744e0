/*
 * Turns one key into the events a pointer would send to the same object. Each frame Update checks
 * the focus and the modifier, reads the key through UICamera and then notifies, hovers or selects
 * the object. These calls can end with the binding destroyed, so Update asks whether it is still
 * alive before it goes on. On an object with an input field, a submit by the bound key reports
 * back through OnSubmit, which keeps that key's release from selecting the field again. Enabled
 * bindings stand in one static list, which IsBound searches.
 */
#include "Scripts/Kits/Oxbel/interaction/UIKeyBinding.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr int32_t kNumLock = 300;
// Indexed by the Modifier value, so the order has to follow the enum. GetKeyCode compares with
// these names exactly, capitals included.
constexpr const char* kModifierNames[] = {"Any", "Shift", "Control", "Alt", "None"};

bool Held(int32_t a, int32_t b)
{
    return UICamera::KeyHeld(a) || UICamera::KeyHeld(b);
}

UIKeyBinding* BindingAt(int32_t index)
{
    return ItemOf<UIKeyBinding>(UIKeyBinding::list, index);
}

std::string CaptionOf(int32_t keyCode)
{
    return Tarnix::Utf8Of(OxbelTools::GetKeyCaption(keyCode));
}
} // namespace

// EnsureInitialized makes sure that Cctor has created the list before it is used; OnDisable and
// IsBound do the same.
void UIKeyBinding::OnEnable()
{
    StaticClass()->EnsureInitialized();
    list->Add(AsItem(this));
}

void UIKeyBinding::OnDisable()
{
    StaticClass()->EnsureInitialized();
    list->Remove(AsItem(this));
}

void UIKeyBinding::Start()
{
    UIInput* input = GetGameObject()->GetComponent<UIInput>();
    // Looked up once: an input field added to the object later does not change how Update treats
    // it.
    isInput = IsLive(input);
    if (isInput)
        EventDelegate::Add(input->onSubmit, EventDelegate::New(this, Tarnix::String::New("OnSubmit")));
}

void UIKeyBinding::OnSubmit()
{
    if (UICamera::GetCurrentKey() == keyCode && IsModifierActive())
        ignoreNextUp = true;
}

void UIKeyBinding::OnBindingPress(bool pressed)
{
    UICamera::Notify(GetGameObject(), EventTexts::MessageName(EventTexts::kOnPress), Tarnix::Box(pressed));
}

void UIKeyBinding::OnBindingClick()
{
    UICamera::Notify(GetGameObject(), EventTexts::MessageName(EventTexts::kOnClick), nullptr);
}

void UIKeyBinding::Update()
{
    if (keyCode != kNumLock && (UICamera::GetInputFocused() || keyCode == 0))
        return;
    if (!IsModifierActive())
        return;
    const bool down = UICamera::KeyDown(keyCode);
    const bool up = UICamera::KeyUp(keyCode);
    // Set before anything is sent, so a key that goes down and up within one frame still gives
    // press, release and click in this one Update.
    if (down)
        keyHeld = true;
    if (action == int32_t(Action::PressAndClick) || action == int32_t(Action::Both))
    {
        if (down)
        {
            UICamera::currentPointerID = -1;
            UICamera::SetCurrentKey(keyCode);
            OnBindingPress(true);
            if (!IsLive(this))
                return;
        }
        if (keyHeld && up)
        {
            UICamera::currentPointerID = -1;
            UICamera::SetCurrentKey(keyCode);
            OnBindingPress(false);
            if (!IsLive(this))
                return;
            OnBindingClick();
            if (!IsLive(this))
                return;
        }
    }
    if (up && (action == int32_t(Action::Select) || action == int32_t(Action::Both)))
    {
        if (isInput)
        {
            // The focus is asked for again because the click just sent may have given it to a
            // field. ignoreNextUp swallows one release and is then cleared.
            if (!ignoreNextUp && (keyCode == kNumLock || !UICamera::GetInputFocused()) && keyHeld)
                UICamera::SetSelectedObject(GetGameObject());
            if (!IsLive(this))
                return;
            ignoreNextUp = false;
        }
        else if (keyHeld)
        {
            UICamera::SetHoveredObject(GetGameObject());
            if (!IsLive(this))
                return;
        }
    }
    if (up)
        keyHeld = false;
}

Tarnix::String* UIKeyBinding::GetCaptionText()
{
    const std::string caption = CaptionOf(keyCode);
    // The range check also guards the index into the names. Modifier 2 with the caption "K" gives
    // "Control+K"; Any and None give just "K".
    if (modifier == int32_t(Modifier::Any) || modifier == int32_t(Modifier::None) || modifier < 0 || modifier > 4)
        return Tarnix::String::New(caption.c_str());
    return Tarnix::String::New((std::string(kModifierNames[modifier]) + "+" + caption).c_str());
}

Tarnix::String* UIKeyBinding::GetString(int32_t keyCode, Modifier modifier)
{
    const std::string caption = CaptionOf(keyCode);
    const int32_t m = int32_t(modifier);
    // Unlike GetCaptionText this keeps Any, as "Any+K", so that GetKeyCode can read it back; a
    // bare "K" is read as None.
    if (modifier == Modifier::None || m < 0 || m > 4)
        return Tarnix::String::New(caption.c_str());
    return Tarnix::String::New((std::string(kModifierNames[m]) + "+" + caption).c_str());
}

// Looks only at the key: the modifier is ignored, and a disabled binding has left the list.
bool UIKeyBinding::IsBound(int32_t keyCode)
{
    StaticClass()->EnsureInitialized();
    for (int32_t i = 0; i < list->size; ++i)
        if (UIKeyBinding* binding = BindingAt(i); IsLive(binding) && binding->keyCode == keyCode)
            return true;
    return false;
}

bool UIKeyBinding::IsModifierActive(Modifier modifier)
{
    // None asks for all six modifier keys to be up, while Shift, Control and Alt accept others
    // held beside their own.
    switch (modifier)
    {
    case Modifier::Any: return true;
    case Modifier::Shift: return Held(303, 304);
    case Modifier::Control: return Held(305, 306);
    case Modifier::Alt: return Held(307, 308);
    case Modifier::None: return !Held(303, 304) && !Held(305, 306) && !Held(307, 308);
    default: return false;
    }
}

// With several held, the order decides: Alt before Shift before Control.
UIKeyBinding::Modifier UIKeyBinding::GetActiveModifier()
{
    if (Held(307, 308))
        return Modifier::Alt;
    if (Held(303, 304))
        return Modifier::Shift;
    if (Held(305, 306))
        return Modifier::Control;
    return Modifier::None;
}

bool UIKeyBinding::GetKeyCode(Tarnix::String* text, int32_t& keyCode, Modifier& modifier)
{
    keyCode = 0;
    modifier = Modifier::None;
    if (text == nullptr || text->GetLength() == 0)
        return true;
    const std::string whole = Tarnix::Utf8Of(text);
    const size_t plus = whole.find('+');
    // A text that ends in a plus, such as "+" itself, is looked up whole. "Shift+K" is split at
    // the first plus, at index 5, into "Shift" and "K".
    if (text->GetLength() > 2 && plus != std::string::npos && whole.back() != '+')
    {
        const std::string first = whole.substr(0, plus), second = whole.substr(plus + 1);
        // Set before the first part is checked, so a false result can still leave a key here, with
        // the modifier at None.
        keyCode = OxbelTools::KeyCodeFromCaption(Tarnix::String::NewWithLength(second.data(), second.size()));
        for (int32_t m = 0; m < 5; ++m)
            if (first == kModifierNames[m])
            {
                modifier = Modifier(m);
                return true;
            }
        return false;
    }
    keyCode = OxbelTools::KeyCodeFromCaption(text);
    return true;
}

void UIKeyBinding::Cctor()
{
    Collector::StoreReference(&list, NewObjectList<UIKeyBinding>());
}

void RegisterUIKeyBinding(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIKeyBinding;
    Class* binding = ClassBuilder<Self>(game, "", "UIKeyBinding");
    ClassBuilder<Self::Modifier>(binding, "Modifier");
    ClassBuilder<Self::Action>(binding, "Action");
    // "OnSubmit" has to match the name Start passes to EventDelegate::New. The three flags are
    // marked not serialized, as they hold only run-time state. Out(1) and Out(2) mark GetKeyCode's
    // two reference parameters, counted from 0.
    ClassBuilder<Self>::Extend(binding)
        .Field("keyCode", &Self::keyCode)
        .Field("modifier", &Self::modifier)
        .Field("action", &Self::action)
        .Field("ignoreNextUp", &Self::ignoreNextUp, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Field("isInput", &Self::isInput, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Field("keyHeld", &Self::keyHeld, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .StaticField("list", &Self::list)
        .TypeInitializer<&Self::Cctor>()
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Family)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Family)
        .Method("Start", &Self::Start, MethodAttributes::Family)
        .Method("OnSubmit", &Self::OnSubmit, MethodAttributes::Family)
        .Method("IsModifierActive", RH::Member<Self, bool()>(&Self::IsModifierActive), MethodAttributes::Family)
        .Method("Update", &Self::Update, MethodAttributes::Family)
        .Method("OnBindingPress", &Self::OnBindingPress, MethodAttributes::Family)
        .Method("OnBindingClick", &Self::OnBindingClick, MethodAttributes::Family)
        .Method("get_captionText", &Self::GetCaptionText, RH::kAccessor)
        .Method("GetString", &Self::GetString)
        .Method("IsBound", &Self::IsBound)
        .Method("IsModifierActive", RH::Static<bool(Self::Modifier)>(&Self::IsModifierActive))
        .Method("GetActiveModifier", &Self::GetActiveModifier)
        .Method("GetKeyCode", &Self::GetKeyCode)
        .Out(1)
        .Out(2);
}
} // namespace Oxbel
