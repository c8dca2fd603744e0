/*
 * Builds the popup list's two coroutines and registers their classes with the runtime. Each
 * enumerator holds just its popup and reads everything else afresh on each step, so changes to the
 * selection, the highlight or the open list are picked up without being told. Either one ends
 * itself by returning false, at the latest on its first step after the popup is gone.
 */
#include "Scripts/Kits/Oxbel/interaction/UIPopupListLoops.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <new>

namespace Oxbel
{
namespace
{
template<class Loop>
Tarnix::IEnumerator* NewPopupLoop(UIPopupList* popup)
{
    // The new object's fields are taken to start cleared, which is why only the popup is set here
    // and looked is left to MoveNext.
    auto* loop = static_cast<Loop*>(Loop::StaticClass()->NewObject());
    if (loop == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&loop->popup, popup);
    return reinterpret_cast<Tarnix::IEnumerator*>(loop);
}
} // namespace

Tarnix::IEnumerator* UIPopupListWatch::New(UIPopupList* popup)
{
    return NewPopupLoop<UIPopupListWatch>(popup);
}

// The first step only marks the start, so a watch started in the middle of OpenList can't close a
// list that is still being built.
bool UIPopupListWatch::MoveNext()
{
    if (!IsLive(popup))
        return false;
    if (!looked)
    {
        looked = true;
        return true;
    }
    // A dead or empty selection counts as having left the list, so it closes it too.
    TE::GameObject* selected = UICamera::GetSelectedObject();
    TE::GameObject* list = UIPopupList::openList;
    if (IsLive(selected) && (selected == popup->selection ||
                             (IsLive(list) && (selected == list || OxbelTools::IsChild(list->GetTransform(), selected->GetTransform())))))
        return true;
    // CloseList does nothing unless this popup owns the open list, so a late step can't close
    // another popup's list.
    popup->CloseList();
    return false;
}

Tarnix::IEnumerator* UIPopupListFollow::New(UIPopupList* popup)
{
    return NewPopupLoop<UIPopupListFollow>(popup);
}

bool UIPopupListFollow::MoveNext()
{
    if (!IsLive(popup))
        return false;
    UIWidget* highlight = popup->highlight;
    if (IsLive(highlight) && IsLive(popup->highlightedLabel))
        if (auto* tween = highlight->GetGameObject()->GetComponent<TweenPosition>(); IsLive(tween) && tween->GetEnabled())
        {
            // The target is worked out again each step because the label may itself still be
            // sliding in.
            tween->to = popup->HighlightTarget();
            return true;
        }
    popup->highlightTweening = false;
    return false;
}

void RegisterUIPopupListLoops(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<UIPopupListWatch>(game, "", "UIPopupListWatch", TypeAttributes::NotPublic)
        .Field("popup", &UIPopupListWatch::popup, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("looked", &UIPopupListWatch::looked, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Interface<IEnumerator>()
        .Method("MoveNext", &UIPopupListWatch::MoveNext)
        .Method("get_Current", &UIPopupListWatch::GetCurrent, RH::kAccessor)
        .Method("Reset", &UIPopupListWatch::Reset);
    ClassBuilder<UIPopupListFollow>(game, "", "UIPopupListFollow", TypeAttributes::NotPublic)
        .Field("popup", &UIPopupListFollow::popup, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Interface<IEnumerator>()
        .Method("MoveNext", &UIPopupListFollow::MoveNext)
        .Method("get_Current", &UIPopupListFollow::GetCurrent, RH::kAccessor)
        .Method("Reset", &UIPopupListFollow::Reset);
}
} // namespace Oxbel
