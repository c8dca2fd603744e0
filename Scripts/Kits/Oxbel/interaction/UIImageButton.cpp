#include "Scripts/Kits/Oxbel/interaction/UIImageButton.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

namespace Oxbel
{
using Tarnix::Collector;

bool UIImageButton::GetIsEnabled()
{
    TE::GameObject* go = GetGameObject();
    if (TE::Component* collider = ColliderOf(go); IsLive(collider))
        return ColliderEnabled(collider);
    auto* collider2D = go->GetComponent<TE::Collider2D>();
    return IsLive(collider2D) && collider2D->GetEnabled();
}

void UIImageButton::SetIsEnabled(bool value)
{
    TE::GameObject* go = GetGameObject();
    if (TE::Component* collider = ColliderOf(go); IsLive(collider))
    {
        if (ColliderEnabled(collider) == value)
            return;
        SetColliderEnabled(collider, value);
    }
    else if (auto* collider2D = go->GetComponent<TE::Collider2D>(); IsLive(collider2D))
    {
        if (collider2D->GetEnabled() == value)
            return;
        collider2D->SetEnabled(value);
    }
    else
        return;
    UpdateImage();
}

void UIImageButton::OnEnable()
{
    if (!IsLive(target))
    {
        Collector::StoreReference(&target, GetTransform()->GetComponentInChildren<UISprite>());
        FillEmptyNames();
    }
    UpdateImage();
}

void UIImageButton::FillEmptyNames()
{
    if (!IsLive(target))
        return;
    Tarnix::String* shown = target->GetSpriteName();
    for (Tarnix::String** name : {&normalSprite, &hoverSprite, &pressedSprite, &disabledSprite})
        if (Tarnix::IsNullOrEmpty(*name))
            Collector::StoreReference(name, shown);
}

void UIImageButton::UpdateImage()
{
    if (!IsLive(target))
        return;
    if (GetIsEnabled())
        SetSprite(UICamera::IsHovered(GetGameObject()) ? hoverSprite : normalSprite);
    else
        SetSprite(disabledSprite);
}

void UIImageButton::OnHover(bool isOver)
{
    if (GetIsEnabled() && IsLive(target))
        SetSprite(isOver ? hoverSprite : normalSprite);
}

void UIImageButton::OnPress(bool pressed)
{
    if (pressed)
        SetSprite(pressedSprite);
    else
        UpdateImage();
}

void UIImageButton::SetSprite(Tarnix::String* name)
{
    if (Tarnix::IsNullOrEmpty(name) || !IsLive(target))
        return;
    const AtlasRef atlas = AtlasRef::Of(target->GetAtlas());
    if (!atlas || atlas.GetSprite(name) == nullptr)
        return;
    target->SetSpriteName(name);
    // Renaming calls out (the sprite's panel): it may have gone.
    if (pixelSnap && IsLive(target))
        target->MakePixelPerfect();
}

void RegisterUIImageButton(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIImageButton;
    ClassBuilder<Self>(game, "", "UIImageButton")
        .Field("target", &Self::target)
        .Field("normalSprite", &Self::normalSprite)
        .Field("hoverSprite", &Self::hoverSprite)
        .Field("pressedSprite", &Self::pressedSprite)
        .Field("disabledSprite", &Self::disabledSprite)
        .Field("pixelSnap", &Self::pixelSnap)
        .Constructor<&Self::Ctor>()
        .Method("get_isEnabled", &Self::GetIsEnabled, RH::kAccessor)
        .Method("set_isEnabled", &Self::SetIsEnabled, RH::kAccessor)
        .Method("SetSprite", &Self::SetSprite)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnHover", &Self::OnHover, MethodAttributes::Private)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Private);
}
} // namespace Oxbel
