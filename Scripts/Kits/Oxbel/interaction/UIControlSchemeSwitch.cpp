#include "Scripts/Kits/Oxbel/interaction/UIControlSchemeSwitch.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
namespace
{
UICameraSchemeChangeHook* ApplyHookOf(UIControlSchemeSwitch* self)
{
    return static_cast<UICameraSchemeChangeHook*>(Tarnix::Delegate::Create(
        UICameraSchemeChangeHook::StaticClass(), self, UIControlSchemeSwitch::StaticClass()->FindOwnMethod("ApplyScheme", 0)));
}

void StoreSchemeHook(Tarnix::MulticastDelegate* hook)
{
    Tarnix::Collector::StoreReference(&UICamera::onSchemeChange, static_cast<UICameraSchemeChangeHook*>(hook));
}
} // namespace

void UIControlSchemeSwitch::OnEnable()
{
    UICamera::StaticClass()->EnsureInitialized();
    StoreSchemeHook(Tarnix::MulticastDelegate::Combine(UICamera::onSchemeChange, ApplyHookOf(this)));
    ApplyScheme();
}

void UIControlSchemeSwitch::OnDisable()
{
    UICamera::StaticClass()->EnsureInitialized();
    StoreSchemeHook(Tarnix::MulticastDelegate::Remove(UICamera::onSchemeChange, ApplyHookOf(this)));
}

void UIControlSchemeSwitch::ApplyScheme()
{
    if (!IsLive(switchedObject))
        return;
    switch (UICamera::GetCurrentScheme())
    {
    case InputScheme::Mouse: switchedObject->SetActive(showForMouse); break;
    case InputScheme::Touch: switchedObject->SetActive(showForTouch); break;
    case InputScheme::Controller: switchedObject->SetActive(showForController); break;
    default: break;
    }
}

void RegisterUIControlSchemeSwitch(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIControlSchemeSwitch;
    ClassBuilder<Self>(game, "", "UIControlSchemeSwitch")
        .Field("switchedObject", &Self::switchedObject)
        .Field("showForMouse", &Self::showForMouse)
        .Field("showForTouch", &Self::showForTouch)
        .Field("showForController", &Self::showForController)
        .Constructor<&Self::Ctor>()
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("ApplyScheme", &Self::ApplyScheme);
}
} // namespace Oxbel
