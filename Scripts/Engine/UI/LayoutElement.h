#pragma once
// LayoutElement ("Layout/Layout Element"): a component that reports the sizes it is given
// (negative: not set) at its priority, and can keep its object out of its group's layout. A
// changed setting marks its rect transform for layout. Main thread.
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class LayoutElement : public CanvasBehaviour
{
    TARNIX_CLASS(LayoutElement, CanvasBehaviour)
public:
    void Ctor();

    bool GetExcludeFromLayout() const { return m_IgnoreLayout; }
    void SetExcludeFromLayout(bool value) { Set(m_IgnoreLayout, value); }
    float GetMinWidth() const { return m_MinWidth; }
    void SetMinWidth(float value) { Set(m_MinWidth, value); }
    float GetMinHeight() const { return m_MinHeight; }
    void SetMinHeight(float value) { Set(m_MinHeight, value); }
    float GetPreferredWidth() const { return m_PreferredWidth; }
    void SetPreferredWidth(float value) { Set(m_PreferredWidth, value); }
    float GetPreferredHeight() const { return m_PreferredHeight; }
    void SetPreferredHeight(float value) { Set(m_PreferredHeight, value); }
    float GetFlexibleWidth() const { return m_FlexibleWidth; }
    void SetFlexibleWidth(float value) { Set(m_FlexibleWidth, value); }
    float GetFlexibleHeight() const { return m_FlexibleHeight; }
    void SetFlexibleHeight(float value) { Set(m_FlexibleHeight, value); }
    int32_t GetPriority() const { return m_LayoutPriority; }
    void SetPriority(int32_t value) { Set(m_LayoutPriority, value); }
    void CalculateInputHorizontal() {}
    void CalculateInputVertical() {}

    // Marks the rect transform for layout while the element is active.
    void MarkDirty();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override { MarkDirty(); }
    void OnDidApplyAnimationProperties() override { MarkDirty(); }
    void OnBeforeTransformParentChanged() override { MarkDirty(); }

    bool m_IgnoreLayout;
    float m_MinWidth;
    float m_MinHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;
    int32_t m_LayoutPriority;

private:
    template<class T>
    void Set(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        MarkDirty();
    }
};

void RegisterLayoutElement(Tarnix::Image* image);
} // namespace CanvasUI
