/*
 * Keeps a popup list in step with the known languages and turns a choice in it into the current
 * language. Awake finds the list on the same object, Start fills it and then subscribes one
 * delegate shared by the whole class, and Refresh rebuilds the entries later on. Choices come back
 * through a static method, which takes the reporting list from UIPopupList::current because it has
 * no instance to ask.
 */
#include "Scripts/Kits/Oxbel/localisation/UILanguageSelection.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <new>
#include <string>

namespace Oxbel
{
namespace
{
constexpr const char* kNoPopupList = "A language selection needs a popup list on its object: ";
} // namespace

void UILanguageSelection::Awake()
{
    Tarnix::Collector::StoreReference(&popupList, GetGameObject()->GetComponent<UIPopupList>());
}

void UILanguageSelection::Start()
{
    // Raised even when the list is missing: later enables then reach Refresh, which returns at
    // once for a list that is not live.
    started = true;
    if (!IsLive(popupList))
    {
        TE::Debug::LogError(Tarnix::String::New((std::string(kNoPopupList) + Tarnix::Utf8Of(GetName())).c_str()), this);
        return;
    }
    Refresh();
    // Refresh calls into the list and Localization, so both objects are tested again before
    // onChange is touched.
    if (!IsLive(this) || !IsLive(popupList))
        return;
    if (selectionCallback == nullptr)
    {
        // Made by the first instance that gets here and reused by the others; the target is null
        // because OnListChange is static.
        auto* callback = static_cast<EventDelegateCallback*>(
            Tarnix::Delegate::Create(EventDelegateCallback::StaticClass(), nullptr, StaticClass()->FindOwnMethod("OnListChange", 0)));
        if (callback == nullptr)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&selectionCallback, callback);
    }
    // Added after the first fill, so the SetValue inside that Refresh comes before this
    // subscription.
    EventDelegate::Add(popupList->onChange, selectionCallback);
}

void UILanguageSelection::OnEnable()
{
    // An enable ahead of Start is skipped, since Start does the first fill itself.
    if (started)
        Refresh();
}

void UILanguageSelection::Refresh()
{
    if (!IsLive(popupList))
        return;
    Localization::Texts* languages = Localization::GetLanguages();
    if (languages == nullptr || !IsLive(popupList))
        return;
    // Cleared only once the languages are in hand, so a null array leaves the old entries
    // standing.
    popupList->Clear();
    for (int32_t i = 0; i < languages->GetLength(); ++i)
        popupList->AppendItem((*languages)[i]);
    popupList->SetValue(Localization::GetLanguage());
}

void UILanguageSelection::OnListChange()
{
    UIPopupList* list = UIPopupList::current;
    if (IsLive(list) && list->GetValue() != nullptr)
        Localization::SetLanguage(list->GetValue());
}

void RegisterUILanguageSelection(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UILanguageSelection;
    // The name OnListChange has to match the one Start passes to FindOwnMethod, which looks the
    // method up by that text.
    ClassBuilder<Self>(game, "", "UILanguageSelection")
        .Field("popupList", &Self::popupList, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("started", &Self::started, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .StaticField("selectionCallback", &Self::selectionCallback, RH::kPrivateStatic)
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnLanguageChanged", &Self::OnLanguageChanged, MethodAttributes::Private)
        .Method("Refresh", &Self::Refresh)
        .Method("OnListChange", &Self::OnListChange, MethodAttributes::Private);
}
} // namespace Oxbel
