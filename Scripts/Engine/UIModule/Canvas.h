#pragma once
// TrelmEngine.Canvas, in "TrelmEngine.UIModule.dll": the script wrapper of a native canvas (its
// sorting, scaling and camera settings, read through the engine) and the relay of the engine's
// notice that canvases are about to be batched. A null or destroyed canvas raises
// NullReferenceException. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
class Material;

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};
TARNIX_ENUM(RenderMode)

class Canvas : public Behaviour
{
    TARNIX_CLASS(Canvas, Behaviour)
public:
    // void(): the subscribers of beforeCanvasRender.
    class CanvasRenderHandler : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(CanvasRenderHandler, Tarnix::MulticastDelegate)
    };

    // The root canvas's mode; camera mode without a live camera reads as overlay.
    RenderMode GetRenderMode();
    bool GetIsRootCanvas();
    // The getters read the root canvas.
    float GetScaleFactor();
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit();
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect();
    int32_t GetRenderOrder();
    bool GetOverrideSorting();
    void SetOverrideSorting(bool value);
    // The nearest overriding canvas's (or the root's) order; stored in 16 bits.
    int32_t GetSortingOrder();
    void SetSortingOrder(int32_t value);
    int32_t GetTargetDisplay();
    int32_t GetSortingLayerID();
    void SetSortingLayerID(int32_t value);
    Canvas* GetRootCanvas();
    // Null when the root canvas has no live camera.
    Camera* GetWorldCamera();

    static Material* GetDefaultCanvasMaterial();
    // The material for textures whose alpha comes from a separate texture.
    static Material* GetETC1SupportedCanvasMaterial();

    // A combination that is no CanvasRenderHandler raises InvalidCastException.
    static void AddBeforeCanvasRender(CanvasRenderHandler* handler);
    static void RemoveBeforeCanvasRender(CanvasRenderHandler* handler);
    // Called by the engine by name before it batches the canvases: the subscribers in order.
    static void SendWillRenderCanvases();
    static void UpdateCanvasesNow() { SendWillRenderCanvases(); }

    // Static storage, a collector root scanned whole: the exchange needs no write barrier.
    static inline CanvasRenderHandler* s_BeforeCanvasRender = nullptr;
};

void RegisterCanvas(Tarnix::Image* module);
} // namespace TrelmEngine
