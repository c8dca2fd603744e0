#pragma once
// CanvasScaler: sets a root canvas's scale factor and reference pixels per unit every frame, so
// that UI laid out for one resolution or physical size fits the screen: a fixed factor, one from
// the screen against a reference resolution, or one from the screen's DPI; a world canvas takes
// the dynamic pixels per unit. It writes a value only when it changed, and leaves 1 and 100
// when disabled. Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace TrelmEngine
{
class Canvas;
}

namespace CanvasUI
{
enum class CanvasScaleMode : int32_t
{
    FixedPixelSize = 0,
    ScaleWithScreen = 1,
    FixedPhysicalSize = 2,
};
TARNIX_ENUM(CanvasScaleMode)

enum class ScreenMatch : int32_t
{
    BlendWidthHeight = 0,
    ExpandCanvas = 1,
    ShrinkCanvas = 2,
};
TARNIX_ENUM(ScreenMatch)

enum class PhysicalUnit : int32_t
{
    Centimeters = 0,
    Millimeters = 1,
    Inches = 2,
    Points = 3,
    Picas = 4,
};
TARNIX_ENUM(PhysicalUnit)

class CanvasScaler : public CanvasBehaviour
{
    TARNIX_CLASS(CanvasScaler, CanvasBehaviour)
public:
    void Ctor();

    CanvasScaleMode GetScaleMode() { return m_UiScaleMode; }
    void SetScaleMode(CanvasScaleMode value) { m_UiScaleMode = value; }
    float GetReferencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float GetScaleFactor() { return m_ScaleFactor; }
    // At least 0.01.
    void SetScaleFactor(float value);
    TrelmEngine::Vector2 GetReferenceResolution() { return m_ReferenceResolution; }
    // A component within 1e-5 of 0 becomes 1e-5 with its sign (+ for 0).
    void SetReferenceResolution(TrelmEngine::Vector2 value);
    ScreenMatch GetScreenMatch() { return m_ScreenMatchMode; }
    void SetScreenMatch(ScreenMatch value) { m_ScreenMatchMode = value; }
    float GetMatchWidthOrHeight() { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    PhysicalUnit GetPhysicalUnit() { return m_PhysicalUnit; }
    void SetPhysicalUnit(PhysicalUnit value) { m_PhysicalUnit = value; }
    float GetFallbackScreenDPI() { return m_FallbackScreenDPI; }
    void SetFallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float GetDefaultSpriteDPI() { return m_DefaultSpriteDPI; }
    // At least 1.
    void SetDefaultSpriteDPI(float value);
    float GetDynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void SetDynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    virtual void Update() { Handle(); }
    // Nothing unless the canvas is a root canvas; a world canvas, else by scale mode.
    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleFixedPixelSize();
    virtual void HandleScaleWithScreen();
    virtual void HandleFixedPhysicalSize();
    // Each writes the canvas only when the value differs from the last one written (and the
    // canvas is still there: at a destroy it may go first).
    void SetCanvasScaleFactor(float value);
    void SetCanvasReferencePixelsPerUnit(float value);

    CanvasScaleMode m_UiScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    TrelmEngine::Vector2 m_ReferenceResolution;
    ScreenMatch m_ScreenMatchMode;
    float m_MatchWidthOrHeight;
    PhysicalUnit m_PhysicalUnit;
    float m_FallbackScreenDPI;
    float m_DefaultSpriteDPI;
    float m_DynamicPixelsPerUnit;
    TrelmEngine::Canvas* m_Canvas;
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;
};

void RegisterCanvasScaler(Tarnix::Image* image);
} // namespace CanvasUI
