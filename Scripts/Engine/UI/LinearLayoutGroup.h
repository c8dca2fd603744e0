#pragma once
// LinearLayoutGroup: lines the children up along one axis (the horizontal or the vertical
// group's), with spacing between them; per axis it may control the children's sizes from their
// layout sizes, force them to flex, and count their local scale. Surplus space goes to the
// flexible sizes by weight, or to the alignment when nothing flexes. Main thread.
#include "Scripts/Engine/UI/LayoutGroup.h"

namespace CanvasUI
{
class LinearLayoutGroup : public LayoutGroup
{
    TARNIX_CLASS(LinearLayoutGroup, LayoutGroup)
public:
    void Ctor();

    float GetSpacing() { return m_Spacing; }
    void SetSpacing(float value) { SetAndDirty(m_Spacing, value); }
    bool GetExpandChildWidth() { return m_ExpandChildWidth; }
    void SetExpandChildWidth(bool value) { SetAndDirty(m_ExpandChildWidth, value); }
    bool GetExpandChildHeight() { return m_ExpandChildHeight; }
    void SetExpandChildHeight(bool value) { SetAndDirty(m_ExpandChildHeight, value); }
    bool GetControlChildWidth() { return m_ControlChildWidth; }
    void SetControlChildWidth(bool value) { SetAndDirty(m_ControlChildWidth, value); }
    bool GetControlChildHeight() { return m_ControlChildHeight; }
    void SetControlChildHeight(bool value) { SetAndDirty(m_ControlChildHeight, value); }
    bool GetUseChildScaleWidth() { return m_UseChildScaleWidth; }
    void SetUseChildScaleWidth(bool value) { SetAndDirty(m_UseChildScaleWidth, value); }
    bool GetUseChildScaleHeight() { return m_UseChildScaleHeight; }
    void SetUseChildScaleHeight(bool value) { SetAndDirty(m_UseChildScaleHeight, value); }

    // The group's totals on the axis; isVertical names the layout axis.
    void ComputeAxisTotals(int32_t axis, bool isVertical);
    void PlaceChildrenAlongAxis(int32_t axis, bool isVertical);
    // The child's sizes as the group counts them: its layout sizes when controlled, else its
    // size delta with no flex; a forced expand flexes at least 1.
    static void ChildSizes(TrelmEngine::RectTransform* child, int32_t axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                           float& flexible);

    float m_Spacing;
    bool m_ExpandChildWidth;
    bool m_ExpandChildHeight;
    bool m_ControlChildWidth;
    bool m_ControlChildHeight;
    bool m_UseChildScaleWidth;
    bool m_UseChildScaleHeight;

private:
    struct AxisFlags
    {
        bool controlSize;
        bool useScale;
        bool forceExpand;
    };
    AxisFlags FlagsOf(int32_t axis);
    float ScaleOf(TrelmEngine::RectTransform* child, int32_t axis, bool useScale);
};

class HorizontalLayoutGroup : public LinearLayoutGroup
{
    TARNIX_CLASS(HorizontalLayoutGroup, LinearLayoutGroup)
public:
    void CalculateInputHorizontal() override;
    void CalculateInputVertical() override { ComputeAxisTotals(1, false); }
    void ApplyLayoutHorizontal() override { PlaceChildrenAlongAxis(0, false); }
    void ApplyLayoutVertical() override { PlaceChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public LinearLayoutGroup
{
    TARNIX_CLASS(VerticalLayoutGroup, LinearLayoutGroup)
public:
    void CalculateInputHorizontal() override;
    void CalculateInputVertical() override { ComputeAxisTotals(1, true); }
    void ApplyLayoutHorizontal() override { PlaceChildrenAlongAxis(0, true); }
    void ApplyLayoutVertical() override { PlaceChildrenAlongAxis(1, true); }
};

void RegisterLinearLayoutGroups(Tarnix::Image* image);
} // namespace CanvasUI
