#pragma once
// Mask ("UI/Mask"): makes the graphic on its object write a stencil bit as it draws and clear it
// after the object's children (the canvas renderer's pop material), so every masked graphic
// below draws only inside the mask's ink. Up to eight masks nest; a deeper one warns and draws
// unmasked. With showGraphic off the mask writes the stencil but no colour. A disabled mask
// blocks no raycast. Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
class Material;
class RectTransform;
} // namespace TrelmEngine

namespace CanvasUI
{
class Graphic;

class Mask : public CanvasBehaviour
{
    TARNIX_CLASS(Mask, CanvasBehaviour)
public:
    void Ctor();

    TrelmEngine::RectTransform* GetRectTransform();
    bool GetShowGraphic() const { return m_ShowGraphic; }
    void SetShowGraphic(bool value);
    // The graphic on the same object, looked up while none is cached.
    Graphic* GetGraphic();
    // Active and enabled, with a live graphic.
    virtual bool MaskActive();
    virtual TrelmEngine::Material* ModifyRenderMaterial(TrelmEngine::Material* baseMaterial);
    virtual bool AcceptsRaycastAt(TrelmEngine::Vector2 screenPoint, TrelmEngine::Camera* eventCamera);

    void OnEnable() override;
    void OnDisable() override;

    static constexpr int32_t kMaxDepth = 8;

    TrelmEngine::RectTransform* m_RectTransform;
    bool m_ShowGraphic;
    Graphic* m_Graphic;
    TrelmEngine::Material* m_MaskMaterial;
    TrelmEngine::Material* m_UnmaskMaterial;
};

void RegisterMask(Tarnix::Image* image);
} // namespace CanvasUI
