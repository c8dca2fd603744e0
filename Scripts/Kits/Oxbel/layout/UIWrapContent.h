#pragma once
// UIWrapContent: makes a scroll view's list endless (or long) from a few reused items. It lays
// its children out in a row or column `itemSize` apart and, whenever the panel's clip moves,
// carries each item that has drifted more than half the list's length from the view's centre
// to the other end, telling the game which real row it now shows. Items outside the view may be
// switched off (never one being pressed); an index range bounds the list, and at its ends the
// scroll view keeps its content inside the clip ("Oxbel/Interaction/Wrap Content"). Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UIPanel;
class UIScrollView;

// (the item's object, its wrap index, its real index) -> nothing.
class UIWrapContentItemCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIWrapContentItemCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(TE::GameObject* item, int32_t wrapIndex, int32_t realIndex);
};

class UIWrapContent : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIWrapContent, TE::MonoBehaviour)
public:
    void Ctor();

    void Start();
    void OnValidate();
    bool FindScrollView();

    // The slots, in order.
    virtual void OnMove(UIPanel* movedPanel);
    virtual void SortBasedOnScrollMovement();
    virtual void SortAlphabetically();
    virtual void LayOutChildren();
    virtual void WrapItems();
    virtual void UpdateItem(TE::Transform* item, int32_t wrapIndex);

    int32_t itemSize;
    bool cullContent;
    int32_t minIndex;
    int32_t maxIndex;
    bool hideInactive;
    UIWrapContentItemCallback* onInitializeItem;
    TE::Transform* cachedTransform;
    UIPanel* panel;
    UIScrollView* scrollView;
    bool horizontal;
    bool firstTime;
    ObjectList* children;

private:
    // Collects the children, sorted by the comparer, and lays them out.
    template<class Compare>
    void Collect(Compare&& compare);
    // The position in items, to the nearest integer; 0 for no item size or no finite result.
    int32_t RealIndex(float position);
};

void RegisterUIWrapContent(Tarnix::Image* game);
} // namespace Oxbel
