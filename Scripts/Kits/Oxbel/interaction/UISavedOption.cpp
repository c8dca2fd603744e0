/*
 * Ties one choice widget to one preference key. OnEnable takes the first kind it finds, in the
 * order popup list, toggle, progress bar, subscribes a Store method to its onChange and then
 * pushes the saved value into it. A later change runs that Store method, which reads the widget
 * named by the static `current` and writes it under GetPrefKey. With none of the three, child
 * toggles are restored on enabling and stored only on disabling. Awake must run first, since it
 * fills the cached widgets.
 */
#include "Scripts/Kits/Oxbel/interaction/UISavedOption.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Builds a new delegate on each call, so OnDisable relies on an equal target and method name, not
// on the same object. The name must be one registered in RegisterUISavedOption.
EventDelegate* Handler(UISavedOption* option, const char* method)
{
    return EventDelegate::New(option, Tarnix::String::New(method));
}

bool SameName(Tarnix::String* a, Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}
} // namespace

// The fallback key follows the object's current name: an object named Music gives
// OxbelOption:Music. Renaming the object therefore changes the entry, and two objects of one name
// share it.
Tarnix::String* UISavedOption::GetPrefKey()
{
    if (!Tarnix::IsNullOrEmpty(storageKey))
        return storageKey;
    return Tarnix::String::New((std::string(kKeyPrefix) + Tarnix::Utf8Of(GetGameObject()->GetName())).c_str());
}

void UISavedOption::Awake()
{
    Collector::StoreReference(&popupList, GetGameObject()->GetComponent<UIPopupList>());
    Collector::StoreReference(&toggle, GetGameObject()->GetComponent<UIToggle>());
    Collector::StoreReference(&progressBar, GetGameObject()->GetComponent<UIProgressBar>());
}

// Subscribes before restoring, so a restored value that notifies is written straight back under
// the same key.
void UISavedOption::OnEnable()
{
    if (IsLive(popupList))
    {
        EventDelegate::Add(popupList->onChange, Handler(this, "StoreSelection"));
        Tarnix::String* stored = TE::PlayerPrefs::GetString(GetPrefKey());
        // An empty or null string counts as nothing saved and leaves the list's own selection.
        if (!Tarnix::IsNullOrEmpty(stored))
            popupList->SetValue(stored);
    }
    else if (IsLive(toggle))
    {
        EventDelegate::Add(toggle->onChange, Handler(this, "StoreToggle"));
        // With nothing saved the toggle's initialValue decides; a stored number other than 0 means
        // checked.
        toggle->SetValue(TE::PlayerPrefs::GetInt(GetPrefKey(), toggle->initialValue ? 1 : 0) != 0);
    }
    else if (IsLive(progressBar))
    {
        EventDelegate::Add(progressBar->onChange, Handler(this, "StoreProgress"));
        progressBar->Set(TE::PlayerPrefs::GetFloat(GetPrefKey(), progressBar->GetValue()), true);
    }
    else
        RestoreChildToggles();
}

// Takes off what OnEnable added, in its order of kinds: an object with a popup list and a toggle
// subscribed on the popup list, so that is where it unsubscribes.
void UISavedOption::OnDisable()
{
    if (IsLive(popupList))
        EventDelegate::Remove(popupList->onChange, Handler(this, "StoreSelection"));
    else if (IsLive(toggle))
        EventDelegate::Remove(toggle->onChange, Handler(this, "StoreToggle"));
    else if (IsLive(progressBar))
        EventDelegate::Remove(progressBar->onChange, Handler(this, "StoreProgress"));
    else
        StoreChildToggles();
}

// Sets each child by whether its object's name equals the saved one, so a saved name that fits no
// child sets them all to false.
void UISavedOption::RestoreChildToggles()
{
    Tarnix::String* stored = TE::PlayerPrefs::GetString(GetPrefKey());
    Tarnix::ArrayOf<UIToggle*>* toggles = GetGameObject()->GetComponentsInChildren<UIToggle>(true);
    // Setting a value notifies: each entry is looked at as its turn comes.
    for (int32_t i = 0; toggles != nullptr && i < toggles->GetLength() && IsLive(this); ++i)
        if (UIToggle* child = (*toggles)[i]; IsLive(child))
            child->SetValue(SameName(child->GetGameObject()->GetName(), stored));
}

// Saves the first checked child and stops. With none checked nothing is written, so the earlier
// entry stays.
void UISavedOption::StoreChildToggles()
{
    Tarnix::ArrayOf<UIToggle*>* toggles = GetGameObject()->GetComponentsInChildren<UIToggle>(true);
    for (int32_t i = 0; toggles != nullptr && i < toggles->GetLength(); ++i)
    {
        UIToggle* child = (*toggles)[i];
        if (IsLive(child) && child->GetValue())
        {
            TE::PlayerPrefs::SetString(GetPrefKey(), child->GetGameObject()->GetName());
            return;
        }
    }
}

void UISavedOption::StoreSelection()
{
    if (UIPopupList* list = UIPopupList::current; list != nullptr)
        TE::PlayerPrefs::SetString(GetPrefKey(), list->GetValue());
}

void UISavedOption::StoreToggle()
{
    if (UIToggle* current = UIToggle::current; current != nullptr)
        TE::PlayerPrefs::SetInt(GetPrefKey(), current->GetValue() ? 1 : 0);
}

// GetValue is already stepped, so a position is saved: with stepCount 5 a stored 0.6 is 2.4 steps
// of 0.25, rounds to 2 and saves 0.5.
void UISavedOption::StoreProgress()
{
    if (UIProgressBar* current = UIProgressBar::current; current != nullptr)
        TE::PlayerPrefs::SetFloat(GetPrefKey(), current->GetValue());
}

void RegisterUISavedOption(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The cached widgets stay out of serialization because Awake finds them again.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UISavedOption;
    ClassBuilder<Self>(game, "", "UISavedOption")
        .Field("storageKey", &Self::storageKey)
        .Field("popupList", &Self::popupList, kRunTime)
        .Field("toggle", &Self::toggle, kRunTime)
        .Field("progressBar", &Self::progressBar, kRunTime)
        .Method("get_prefKey", &Self::GetPrefKey, RH::kAccessor)
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("StoreSelection", &Self::StoreSelection)
        .Method("StoreToggle", &Self::StoreToggle)
        .Method("StoreProgress", &Self::StoreProgress);
}
} // namespace Oxbel
