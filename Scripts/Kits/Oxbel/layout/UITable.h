#pragma once
// UITable: lays the children of its object out in rows and columns sized by the children's own
// widget bounds (each column as wide as its widest cell, each row as tall as its tallest), with
// padding, an alignment inside the cells and a pivot for the whole. It lays out at Start and in
// the late update after repositionNow (several requests in one frame cost one layout), then
// disables itself ("Oxbel/Interaction/Table"). Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"

namespace Oxbel
{
class TransformComparison;
class UIPanel;

// () -> nothing: after a layout.
class UITableRepositionCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UITableRepositionCallback, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

class UITable : public UIWidgetContainer
{
    TARNIX_CLASS(UITable, UIWidgetContainer)
public:
    enum class Direction : int32_t
    {
        Down = 0,
        Up = 1,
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
    ObjectList* GetChildList();
    void RepositionVariableSize(ObjectList* children);
    void OnValidate();

    // The slots, in order.
    virtual void Sort(ObjectList* list);
    virtual void Start();
    virtual void Init();
    virtual void LateUpdate();
    virtual void Reposition();

    int32_t columns;
    int32_t direction;
    int32_t sorting;
    int32_t pivot;
    int32_t cellAlignment;
    bool hideInactive;
    bool keepWithinPanel;
    TE::Vector2 padding;
    UITableRepositionCallback* onReposition;
    TransformComparison* onCustomSort;
    UIPanel* panel;
    bool initDone;
    bool repositionPending;
};

void RegisterUITable(Tarnix::Image* game);
} // namespace Oxbel
