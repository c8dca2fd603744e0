#pragma once
// MaskedGraphic: the base of graphics that masks act on (images, raw images, texts). Under
// stencil masks it draws with a derived material that passes only where every mask above it
// wrote its bit; under a rect mask it registers with that mask and takes the clip rectangle and
// the cull state it hands out. A graphic that is not maskable takes part in neither. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/Graphic.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class RectMask2D;

// The cull-state-changed event: one bool argument, the new state.
using CullStateChangedEvent = TrelmEngine::Events::TrelmEvent<bool>;

class MaskedGraphic : public Graphic
{
    TARNIX_CLASS(MaskedGraphic, Graphic)
public:
    void Ctor();

    bool GetMaskable() const { return m_Maskable; }
    void SetMaskable(bool value);
    CullStateChangedEvent* GetOnCullStateChanged() { return m_OnCullStateChanged; }
    void SetOnCullStateChanged(CullStateChangedEvent* value);

    // Under masks (and without an active mask of its own): reference and read mask the bits
    // the masks above write, compared equal, nothing written.
    virtual TrelmEngine::Material* ModifyRenderMaterial(TrelmEngine::Material* baseMaterial);
    // Culled when the rect is invalid or misses the graphic's rectangle on its root canvas.
    virtual void Cull(TrelmEngine::Rect clipRect, bool validRect);
    virtual void SetClipRect(TrelmEngine::Rect clipRect, bool validRect);
    virtual void RecalculateClipping() { UpdateClipParent(); }
    virtual void RecalculateMasking();
    // The bounding rectangle of the rect transform's corners in the root canvas's space.
    TrelmEngine::Rect GetRootCanvasRect();
    // A changed cull flag is set, raised and reported to the culling-changed hook.
    void UpdateCull(bool cull);
    // Registers with the rect mask that clips it now, leaving (and unculled by) the previous one.
    void UpdateClipParent();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    bool m_ShouldRecalculateStencil;
    TrelmEngine::Material* m_MaskMaterial;
    RectMask2D* m_ParentMask;
    bool m_Maskable;
    CullStateChangedEvent* m_OnCullStateChanged;
    int32_t m_StencilValue;
    Tarnix::ArrayOf<TrelmEngine::Vector3>* m_Corners;

private:
    // After a hierarchy change, while active and enabled.
    void ReconsiderMasks();
};

void RegisterMaskedGraphic(Tarnix::Image* image);
} // namespace CanvasUI
