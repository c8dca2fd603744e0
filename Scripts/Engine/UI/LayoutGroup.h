#pragma once
// LayoutGroup: the base of the components that size and place the child rect transforms of
// their own rect transform (never their own). The calculate passes store the group's minimum,
// preferred and flexible size per axis, which a parent group reads as a size source; the apply
// passes write the children's anchors, positions and sizes. A change marks the layout root,
// one frame later when it comes while a layout pass runs. Main thread.
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/TextRendering/TextEnums.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/PropertyChange.h"

namespace CanvasUI
{
class LayoutGroup : public CanvasBehaviour
{
    TARNIX_CLASS(LayoutGroup, CanvasBehaviour)
public:
    void Ctor();

    TrelmEngine::RectOffset* GetPadding() { return m_Padding; }
    void SetPadding(TrelmEngine::RectOffset* value);
    TrelmEngine::TextAnchor GetChildAlignment() { return m_ChildAlignment; }
    void SetChildAlignment(TrelmEngine::TextAnchor value) { SetAndDirty(m_ChildAlignment, value); }
    // Fetched again whenever the cached one is null or destroyed.
    TrelmEngine::RectTransform* GetRectTransform();
    Tarnix::List<TrelmEngine::RectTransform*>* GetLayoutChildren() { return m_LayoutChildren; }

    // Gathers the children that take part: active rect transforms not excluded by every
    // exclusion on them, in sibling order. Each group calls it first in its own.
    virtual void CalculateInputHorizontal();
    virtual void CalculateInputVertical() {}
    virtual void ApplyLayoutHorizontal() {}
    virtual void ApplyLayoutVertical() {}
    float GetMinWidth() { return GetTotalMinSize(0); }
    float GetPreferredWidth() { return GetTotalPreferredSize(0); }
    float GetFlexibleWidth() { return GetTotalFlexibleSize(0); }
    float GetMinHeight() { return GetTotalMinSize(1); }
    float GetPreferredHeight() { return GetTotalPreferredSize(1); }
    float GetFlexibleHeight() { return GetTotalFlexibleSize(1); }
    int32_t GetPriority() { return 0; }

    float GetTotalMinSize(int32_t axis) { return m_TotalMinSize.GetItem(axis); }
    float GetTotalPreferredSize(int32_t axis) { return m_TotalPreferredSize.GetItem(axis); }
    float GetTotalFlexibleSize(int32_t axis) { return m_TotalFlexibleSize.GetItem(axis); }
    void SetAxisTotals(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // Where children needing the space (padding excluded) start on the axis: the leading padding
    // plus the surplus times the alignment; a negative surplus moves them past the padding.
    float StartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // 0, 0.5 or 1: the alignment's column on axis 0, its row on axis 1.
    float AlignmentOnAxis(int32_t axis);
    // Anchors the child at the parent's top-left corner and puts its edge at pos (rightward on
    // axis 0, downward on axis 1), scaled by scale; with a size, also sets its size delta there.
    // A null or destroyed child is skipped.
    void PlaceChild(TrelmEngine::RectTransform* child, int32_t axis, float pos) { Place(child, axis, pos, 0.0f, false, 1.0f); }
    void PlaceChildScaled(TrelmEngine::RectTransform* child, int32_t axis, float pos, float scale) { Place(child, axis, pos, 0.0f, false, scale); }
    void PlaceChildSized(TrelmEngine::RectTransform* child, int32_t axis, float pos, float size) { Place(child, axis, pos, size, true, 1.0f); }
    void PlaceChildSizedScaled(TrelmEngine::RectTransform* child, int32_t axis, float pos, float size, float scale)
    {
        Place(child, axis, pos, size, true, scale);
    }

    // Marks the layout root while active; during a layout pass, on the next frame.
    void MarkDirty();
    // True without a parent or with no child driver on the parent.
    bool GetIsRootGroup();

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { MarkDirty(); }
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { MarkDirty(); }

    // A setting's setter: stores and marks only on a change.
    template<class T>
    void SetAndDirty(T& field, T value)
    {
        if (PropertyChange::SetValueIfChanged(field, value))
            MarkDirty();
    }

    TrelmEngine::RectOffset* m_Padding;
    TrelmEngine::TextAnchor m_ChildAlignment;
    TrelmEngine::RectTransform* m_RectTransform;
    TrelmEngine::Vector2 m_TotalMinSize;
    TrelmEngine::Vector2 m_TotalPreferredSize;
    TrelmEngine::Vector2 m_TotalFlexibleSize;
    Tarnix::List<TrelmEngine::RectTransform*>* m_LayoutChildren;

protected:
    float PaddingOnAxis(int32_t axis);
    float LeadingPadding(int32_t axis);
    float RectSize(int32_t axis);

private:
    void Place(TrelmEngine::RectTransform* child, int32_t axis, float pos, float size, bool sized, float scale);
};

// The deferred mark: yields once, then marks the rect on the next frame. Disposed before that,
// it ends without marking.
class DelayedMarkDirty final : public Tarnix::Object
{
    TARNIX_CLASS(DelayedMarkDirty, Tarnix::Object)
public:
    static DelayedMarkDirty* New(TrelmEngine::RectTransform* rect);
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    [[noreturn]] void Reset();
    void Dispose() { m_State = kDone; }

    TrelmEngine::RectTransform* m_RectTransform;
    int32_t m_State;

private:
    static constexpr int32_t kStart = 0;
    static constexpr int32_t kYielded = 1;
    static constexpr int32_t kDone = 2;
};

void RegisterLayoutGroup(Tarnix::Image* image);
} // namespace CanvasUI
