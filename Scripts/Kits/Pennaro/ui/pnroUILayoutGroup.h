#pragma once
// pnroUILayoutGroup: a layout that places its child layouts itself whenever its own rectangle
// changes (its edge moves re-origin it, arrange the children and fire ContentChanged; they
// neither carry pinned children nor fit a collider). pnroUILayoutContainerSizer stacks its
// children in a row or a column and shares the length by fixed extents, percentages and weights,
// placing each child through the child's own edges so the child's pinned children follow.
// Main thread.
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"

namespace Pennaro
{
class pnroUILayoutGroup : public pnroUILayout
{
    TARNIX_CLASS(pnroUILayoutGroup, pnroUILayout)
public:
    void MoveEdges(TE::Vector3 deltaMin, TE::Vector3 deltaMax, bool carryChildren) override;
    // The kinds of group place their children; the group's own raises InvalidOperationException.
    virtual void ArrangeChildren();

    TE::Vector2 get_ContentSize() { return contentSize; }
    // The slot names the child and its object, the child's transform joins this one, then Relayout.
    void AppendLayout(pnroUILayout* child, pnroUILayoutSlot* slot);
    void InsertLayout(pnroUILayout* child, pnroUILayoutSlot* slot, int32_t index);
    // The first slot of the child goes and the child's transform leaves; Relayout also when no
    // slot matched.
    void DetachLayout(pnroUILayout* child);

    PNRO_UI_EVENT(ContentChanged, pnroUISignal, ContentChanged)

    TE::Vector2 contentSize;
    pnroUISignal* ContentChanged;
};

class pnroUILayoutContainerSizer : public pnroUILayoutGroup
{
    TARNIX_CLASS(pnroUILayoutContainerSizer, pnroUILayoutGroup)
public:
    void Ctor();

    // Sizes every slot's child on the stacking axis (fixed extent, percentage of what earlier
    // percentages left, then the rest by weight; weights summing to zero or less share the rest
    // equally, with one error per pass) and places them in slot order. No slots: nothing,
    // contentSize included.
    void ArrangeChildren() override;

    bool alongX;
    bool stretchAcross;
    TE::Vector2 inset;
    float gap;
};

void RegisterUILayoutGroup(Tarnix::Image* game);
} // namespace Pennaro
