#pragma once
// AspectRatioFitter: keeps its own rect transform at a width-to-height ratio, deriving one side
// from the other or fitting inside or covering the parent's rect. It acts when enabled, when its
// rect changes and when a setting changes; its layout passes do nothing. Main thread.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace CanvasUI
{
enum class AspectMode : int32_t
{
    Off = 0,
    HeightFromWidth = 1,
    WidthFromHeight = 2,
    FitInsideParent = 3,
    CoverParent = 4,
};
TARNIX_ENUM(AspectMode)

class AspectRatioFitter : public CanvasBehaviour
{
    TARNIX_CLASS(AspectRatioFitter, CanvasBehaviour)
public:
    void Ctor();

    AspectMode GetAspectMode() { return m_AspectMode; }
    void SetAspectMode(AspectMode value);
    float GetAspectRatio() { return m_AspectRatio; }
    void SetAspectRatio(float value);
    TrelmEngine::RectTransform* GetRectTransform();

    void ApplyLayoutHorizontal() {}
    void ApplyLayoutVertical() {}
    void SetDirty() { UpdateRect(); }
    void UpdateRect();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { UpdateRect(); }

    AspectMode m_AspectMode;
    float m_AspectRatio;
    TrelmEngine::RectTransform* m_Rect;
};

void RegisterAspectRatioFitter(Tarnix::Image* image);
} // namespace CanvasUI
