#pragma once
// UIGrid: lays the direct children of its object out in fixed cells, row by row or column by
// column (a number per line, or unlimited), sorted by name, position or a comparison, or kept
// where they are and snapped to the cell size; optionally by position springs while playing;
// then the block is shifted so that it sits at the grid's pivot. It lays out at Start and when
// asked (repositionNow), never every frame: the behaviour is enabled only while a layout is
// pending ("Oxbel/Interaction/Grid"). Children being dragged are left out. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"

namespace TrelmEngine
{
class Transform;
}

namespace Oxbel
{
class UIPanel;

// () -> nothing: after a layout.
class UIGridRepositioned : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIGridRepositioned, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

// (a, b) -> their order: below 0 puts a first.
class TransformComparison : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(TransformComparison, Tarnix::MulticastDelegate)
public:
    int32_t Invoke(TE::Transform* a, TE::Transform* b);
};

class UIGrid : public UIWidgetContainer
{
    TARNIX_CLASS(UIGrid, UIWidgetContainer)
public:
    enum class Arrangement : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        CellSnap = 2,
    };
    enum class Sorting : int32_t
    {
        None = 0,
        Alphabetic = 1,
        Horizontal = 2,
        Vertical = 3,
        Custom = 4,
    };
    void Ctor();

    void SetRepositionNow(bool value);
    // The laid-out children (transforms) in layout order.
    ObjectList* GetChildList();
    TE::Transform* GetChild(int32_t index);
    int32_t GetIndex(TE::Transform* transform);
    void AddChild(TE::Transform* transform);
    void AddChild(TE::Transform* transform, bool sort);
    bool RemoveChild(TE::Transform* transform);
    void ConstrainWithinPanel();
    void OnValidate();

    // The slots, in order.
    virtual void Init();
    virtual void Start();
    virtual void Update();
    virtual void Sort(ObjectList*) {}
    virtual void Reposition();
    virtual void ResetPosition(ObjectList* list);

    int32_t arrangement;
    int32_t sorting;
    int32_t pivot;
    int32_t maxPerLine;
    float cellWidth;
    float cellHeight;
    bool animateSmoothly;
    bool hideInactive;
    bool keepWithinPanel;
    UIGridRepositioned* onReposition;
    TransformComparison* onCustomSort;
    bool sorted;
    bool reposition;
    UIPanel* panel;
    bool initDone;
};

// The transforms' order by name, by x, by y from the top (the sortings of grids and tables).
int32_t CompareByName(TE::Transform* a, TE::Transform* b);
int32_t CompareHorizontally(TE::Transform* a, TE::Transform* b);
int32_t CompareVertically(TE::Transform* a, TE::Transform* b);

void RegisterUIGrid(Tarnix::Image* game);
} // namespace Oxbel
