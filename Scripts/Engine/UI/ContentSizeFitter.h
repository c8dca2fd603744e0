#pragma once
// ContentSizeFitter: sizes its own rect transform, per axis, to the minimum or preferred size
// its layout sources report, in the layout rebuild (horizontally, then vertically). Main thread.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace CanvasUI
{
enum class FitMode : int32_t
{
    Free = 0,
    MinimumSize = 1,
    PreferredSize = 2,
};
TARNIX_ENUM(FitMode)

class ContentSizeFitter : public CanvasBehaviour
{
    TARNIX_CLASS(ContentSizeFitter, CanvasBehaviour)
public:
    FitMode GetHorizontalFit() { return m_HorizontalFit; }
    void SetHorizontalFit(FitMode value);
    FitMode GetVerticalFit() { return m_VerticalFit; }
    void SetVerticalFit(FitMode value);
    TrelmEngine::RectTransform* GetRectTransform();

    void ApplyLayoutHorizontal() { FitAlongAxis(0); }
    void ApplyLayoutVertical() { FitAlongAxis(1); }
    // Marks the rect transform for layout while active.
    void SetDirty();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

    FitMode m_HorizontalFit;
    FitMode m_VerticalFit;
    TrelmEngine::RectTransform* m_Rect;

private:
    void FitAlongAxis(int32_t axis);
};

void RegisterContentSizeFitter(Tarnix::Image* image);
} // namespace CanvasUI
