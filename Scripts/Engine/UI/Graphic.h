#pragma once
// Graphic: the base of every drawable canvas UI element. It owns the element's colour, material
// and raycast-target flag, marks its layout, vertices or material dirty and queues itself for the
// frame's rebuild, where it pushes its mesh, material and texture into its canvas renderer. While
// enabled it is listed with its canvas (CanvasGraphicRegistry) for the graphic raycaster. It
// offers the hit test through the filters above it and the colour and alpha cross-fades. Main
// thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/TweenDriver.h"
#include "Scripts/Engine/UI/TweenedColor.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
class Canvas;
class CanvasRenderer;
class Material;
class Mesh;
class RectTransform;
class Texture;
class Texture2D;
} // namespace TrelmEngine

namespace CanvasUI
{
class VertexHelper;

class Graphic : public CanvasBehaviour
{
    TARNIX_CLASS(Graphic, CanvasBehaviour)
public:
    using Callback = TrelmEngine::Events::TrelmAction<>;
    using ColorTweenRunner = TweenDriver<TweenedColor>;

    void Ctor();

    virtual TrelmEngine::Color GetColor() { return m_Color; }
    // An exactly equal colour changes nothing; any other marks the vertices dirty.
    virtual void SetColor(TrelmEngine::Color value);
    virtual bool GetRaycastTarget() { return m_RaycastTarget; }
    virtual void SetRaycastTarget(bool value) { m_RaycastTarget = value; }
    // Layout, material, vertices; a set skip flag skips its step once and is cleared.
    virtual void MarkAllDirty();
    // Each does nothing while the element is not active; the listeners run last.
    virtual void MarkLayoutDirty();
    virtual void MarkVerticesDirty();
    virtual void MarkMaterialDirty();
    virtual TrelmEngine::Material* GetDefaultMaterial();
    // The own material while alive, else the default one.
    virtual TrelmEngine::Material* GetMaterial();
    virtual void SetMaterial(TrelmEngine::Material* value);
    // The material passed through every render-material modifier of the object, in order.
    virtual TrelmEngine::Material* GetMaterialForRendering();
    virtual TrelmEngine::Texture* GetMainTexture();
    // Queues the graphic rebuild again once the renderer is no longer culled and anything is dirty.
    virtual void CullingChanged();
    // Only PreRender works, and not while culled: geometry, then material.
    virtual void Rebuild(RebuildPhase phase);
    virtual void OnLayoutComplete() {}
    virtual void OnGraphicUpdateComplete() {}
    virtual void ApplyMaterial();
    virtual void RebuildGeometry();
    virtual void OnFillVBO(Tarnix::List<TrelmEngine::UIVertex>*) {}
    // Obsolete form: fills the mesh from the shared vertex helper after populating it.
    virtual void OnPopulateMesh(TrelmEngine::Mesh* mesh);
    // One quad over the snapped rect in the colour, UVs (0,0), (0,1), (1,1), (1,0).
    virtual void OnPopulateMesh(VertexHelper* vertices);
    virtual void SnapToNativeSize() {}
    // The filters on the way up: a false answer rejects; a passing canvas group that ignores its
    // parents makes the groups above it irrelevant; an override-sorting canvas ends the walk.
    virtual bool Raycast(TrelmEngine::Vector2 screenPoint, TrelmEngine::Camera* eventCamera);
    virtual void FadeColor(TrelmEngine::Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    // Fades the renderer's colour only, never the colour field; a renderer showing the target
    // already stops the running fade and starts none.
    virtual void FadeColor(TrelmEngine::Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRgb);
    virtual void FadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override { MarkAllDirty(); }
    void OnCanvasHierarchyChanged() override;

    // -1 while the renderer is not in a canvas's draw order.
    int32_t GetDepth();
    TrelmEngine::RectTransform* GetRectTransform();
    TrelmEngine::Canvas* GetCanvas();
    TrelmEngine::CanvasRenderer* GetCanvasRenderer();
    // The canvas renderer, or the runtime's null-reference failure without one.
    TrelmEngine::CanvasRenderer* RequireCanvasRenderer();
    // The rect, or a point, snapped to the canvas's pixels on a pixel-perfect screen-space canvas.
    TrelmEngine::Rect GetSnappedRect();
    TrelmEngine::Vector2 SnapPointToPixels(TrelmEngine::Vector2 point);

    void AddLayoutDirtyListener(Callback* action);
    void RemoveLayoutDirtyListener(Callback* action);
    void AddVerticesDirtyListener(Callback* action);
    void RemoveVerticesDirtyListener(Callback* action);
    void AddMaterialDirtyListener(Callback* action);
    void RemoveMaterialDirtyListener(Callback* action);

    static TrelmEngine::Material* DefaultUIMaterial();
    static VertexHelper* SharedVertexHelper();
    // The one mesh every graphic's geometry is filled into, made again when destroyed.
    static TrelmEngine::Mesh* WorkerMesh();

    TrelmEngine::Material* m_Material;
    TrelmEngine::Color m_Color;
    bool m_SkipLayoutUpdate;
    bool m_SkipMaterialUpdate;
    bool m_RaycastTarget;
    TrelmEngine::RectTransform* m_RectTransform;
    TrelmEngine::CanvasRenderer* m_CanvasRenderer;
    TrelmEngine::Canvas* m_Canvas;
    bool m_VertsDirty;
    bool m_MaterialDirty;
    Callback* m_OnDirtyLayoutCallback;
    Callback* m_OnDirtyVertsCallback;
    Callback* m_OnDirtyMaterialCallback;
    TrelmEngine::Mesh* m_CachedMesh;
    ColorTweenRunner* m_ColorTweenRunner;
    bool useLegacyMeshGeneration;

    static inline TrelmEngine::Material* s_DefaultUI = nullptr;
    static inline TrelmEngine::Texture2D* s_WhiteTexture = nullptr;
    static inline TrelmEngine::Mesh* s_Mesh = nullptr;
    static inline VertexHelper* s_VertexHelper = nullptr;

private:
    void FindCanvas();
    static void Combine(Callback*& list, Callback* action);
    static void Remove(Callback*& list, Callback* action);
};

void RegisterGraphic(Tarnix::Image* image);
} // namespace CanvasUI
