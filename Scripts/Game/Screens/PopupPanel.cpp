#include "Scripts/Game/Screens/PopupPanel.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

namespace Game
{
namespace TE = TrelmEngine;

Oxbel::UITweener* PopupPanel::Content()
{
    if (TE::Object::op_Implicit(moveTween))
        return moveTween;
    if (TE::Object::op_Implicit(scaleTween))
        return scaleTween;
    return nullptr;
}

void PopupPanel::Open()
{
    if (pendingHide != nullptr)
    {
        pendingHide->Cancel();
        Tarnix::Collector::StoreReference(&pendingHide, static_cast<DelayedTask*>(nullptr));
    }
    if (!TE::Object::op_Implicit(backdropTween))
        return;
    backdropTween->GetGameObject()->SetActive(true);
    // Activation wakes the popup's scripts, which may destroy anything: check again.
    if (!TE::Object::op_Implicit(this) || !TE::Object::op_Implicit(backdropTween))
        return;
    backdropTween->PlayForward();
    if (!TE::Object::op_Implicit(this))
        return;
    Oxbel::UITweener* content = Content();
    if (content == nullptr)
        return;
    content->GetGameObject()->SetActive(true);
    if (TE::Object::op_Implicit(content))
        content->PlayForward();
}

void PopupPanel::Close()
{
    if (TE::Object::op_Implicit(backdropTween))
        backdropTween->PlayReverse();
    if (!TE::Object::op_Implicit(this))
        return;
    if (Oxbel::UITweener* content = Content())
        content->PlayReverse();
    if (!TE::Object::op_Implicit(this))
        return;
    if (pendingHide != nullptr)
        pendingHide->Cancel();
    auto* hide = static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), this, StaticClass()->FindOwnMethod("HideAll", 0)));
    Tarnix::Collector::StoreReference(&pendingHide, DelayedTask::Delay(hide, kHideDelay));
}

bool PopupPanel::IsOpen()
{
    return TE::Object::op_Implicit(backdropTween) && backdropTween->GetGameObject()->GetActiveSelf();
}

void PopupPanel::HideAll()
{
    Tarnix::Collector::StoreReference(&pendingHide, static_cast<DelayedTask*>(nullptr));
    // The delayed call outlives a destroyed panel; a gone panel hides nothing.
    if (!TE::Object::op_Implicit(this))
        return;
    if (TE::Object::op_Implicit(backdropTween))
        backdropTween->GetGameObject()->SetActive(false);
    if (!TE::Object::op_Implicit(this))
        return;
    if (Oxbel::UITweener* content = Content())
        content->GetGameObject()->SetActive(false);
}

void RegisterPopupPanel(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<PopupPanel>(game, GameNames::kNamespace, "PopupPanel")
        .Field("backdropTween", &PopupPanel::backdropTween)
        .Field("moveTween", &PopupPanel::moveTween)
        .Field("scaleTween", &PopupPanel::scaleTween)
        .Field("pendingHide", &PopupPanel::pendingHide, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Method("Open", &PopupPanel::Open)
        .Method("Close", &PopupPanel::Close)
        .Method("IsOpen", &PopupPanel::IsOpen)
        .Method("HideAll", &PopupPanel::HideAll);
}
} // namespace Game
