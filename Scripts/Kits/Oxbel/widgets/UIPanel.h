#pragma once
// UIPanel: owns a group of widgets and draws them. Its rectangle is the screen or a clip
// rectangle of its own (ClipMode); it keeps its widgets in drawing order (depth, then material),
// batches neighbours of one material, texture and shader into one UIDrawCall, and once a frame
// (the first panel's LateUpdate does the work for all, in depth order) brings every widget and
// draw call up to date, assigns render queues from 3000 and places the draw calls. Changes are
// incremental: a changed widget dirties only its draw call; a full rebuild happens only where
// batch boundaries may move. Sides and corners are answered in shared arrays. Main thread.
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace TrelmEngine
{
class Material;
class Texture2D;
struct Bounds;
} // namespace TrelmEngine

namespace Oxbel
{
class UIDrawCall;
class UIDrawCallOnCreate;
class UIDrawCallOnRender;
class UIPanel;
class UIWidget;

// () -> nothing: after a pass in which some widget's geometry changed.
class UIPanelGeometryChanged : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIPanelGeometryChanged, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

// (panel) -> nothing: the clip offset or region moved.
class UIPanelClipMoved : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIPanelClipMoved, Tarnix::MulticastDelegate)
public:
    void Invoke(UIPanel* panel);
};

// (widget, the material it asks for) -> the material to batch it with.
class UIPanelMaterialOverride : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIPanelMaterialOverride, Tarnix::MulticastDelegate)
public:
    TE::Material* Invoke(UIWidget* widget, TE::Material* material);
};

class UIPanel : public UIRectBase
{
    TARNIX_CLASS(UIPanel, UIRectBase)
public:
    enum class ClipMode : int32_t
    {
        None = 0,
        TextureMask = 1,
        SoftEdges = 3,
        ConstrainOnly = 4,
    };
    enum class RenderQueueMode : int32_t
    {
        Auto = 0,
        StartingAt = 1,
        Fixed = 2,
    };
    void Ctor();

    // The rect base's slots.
    bool GetAcceptsAnchors() override;
    float GetAlpha() override { return alpha; }
    // Clamped to [0, 1]; from (nearly) invisible to visible the children are invalidated too.
    void SetAlpha(float value) override;
    float ComputeEffectiveAlpha(int32_t frameID) override;
    Tarnix::ArrayOf<TE::Vector3>* GetLocalCorners() override;
    Tarnix::ArrayOf<TE::Vector3>* GetWorldCorners() override;
    void Invalidate(bool includeChildren) override;
    Tarnix::ArrayOf<TE::Vector3>* GetSides(TE::Transform* relativeTo) override;
    void OnEnable() override;
    void OnInit() override;
    void OnDisable() override;
    void Awake() override;
    void OnAnchor() override;
    // Whole, even sizes of at least 2; the anchors' offsets follow.
    void SetRect(float x, float y, float width, float height) override;
    void ParentHasChanged() override;
    void OnStart() override;
    // The panel's own slot: the offset that brings (min, max) inside the clip area.
    virtual TE::Vector3 ConstrainOffset(TE::Vector2 min, TE::Vector2 max);
    // Brings the target's bounds (in the panel's space) inside the clip area: moved at once (a
    // spring position on it stopped) or sprung there on the unscaled clock; false when already
    // inside. Without bounds, those of the target's widgets.
    bool ConstrainTarget(TE::Transform* target, TE::Bounds targetBounds, bool immediate);
    bool ConstrainTarget(TE::Transform* target, bool immediate);

    int32_t GetDepth() { return depth; }
    void SetDepth(int32_t value);
    static int32_t GetNextFreeDepth();
    void SetSortingOrder(int32_t value);
    void SetSortingLayerName(Tarnix::String* value);
    int32_t GetClipping() { return clipping; }
    void SetClipping(int32_t value);
    bool GetHasClipping();
    // Anything but None: the clip rectangle is the view.
    bool GetHasClipRectangle();
    bool GetHasCumulativeClipping();
    int32_t GetClipCount();
    UIPanel* GetParentPanel() { return parentPanel; }
    TE::Vector4 GetBaseClipRegion() { return baseClipRegion; }
    void SetBaseClipRegion(TE::Vector4 value);
    TE::Vector4 GetFinalClipRegion();
    TE::Vector2 GetClipOffset() { return clipOffset; }
    void SetClipOffset(TE::Vector2 value);
    TE::Vector2 GetClipSoftness() { return clipSoftness; }
    void SetClipSoftness(TE::Vector2 value) { clipSoftness = value; }
    TE::Texture2D* GetClipTexture() { return clipTexture; }
    void SetClipTexture(TE::Texture2D* value);
    TE::Vector2 GetViewSize();
    TE::Vector2 GetWindowSize();
    float GetWidth() { return GetViewSize().x; }
    float GetHeight() { return GetViewSize().y; }
    bool GetIsOrthographicUI();
    TE::Vector3 GetPixelAlignOffset();

    void RefreshClipMatrix();
    void InvalidateClip();
    void RequestRebuild() { rebuildAll = true; }
    void MarkAllDirty();
    // Touching the clip area counts as inside.
    bool IsVisible(TE::Vector3 a, TE::Vector3 b, TE::Vector3 c, TE::Vector3 d);
    bool IsVisible(TE::Vector3 worldPosition);
    bool IsVisible(UIWidget* widget);
    bool AffectsWidget(UIWidget* widget);
    void FindParentPanel();

    // The widget list and batching.
    UIDrawCall* AddWidget(UIWidget* widget);
    void RemoveWidget(UIWidget* widget);
    void SortWidgets();
    void RebuildDrawCalls();
    bool RefillDrawCall(UIDrawCall* drawCall);
    bool RefillDrawCall(UIDrawCall* drawCall, bool needsBounds);
    UIDrawCall* AssignDrawCall(UIWidget* widget);
    void PlaceDrawCalls(int32_t index);
    void ForceRefresh();
    void LateUpdate();

    static int32_t CompareByDepth(UIPanel* left, UIPanel* right);
    // The nearest panel on the transform or above. Without one: with createIfMissing, the 2-D
    // UI made for the transform's top-most ancestor on that layer (OxbelTools::CreateUI), else
    // none; none for no transform.
    static UIPanel* FindFor(TE::Transform* transform, bool createIfMissing, int32_t layer);

    static void Cctor();
    static inline ObjectList* panels = nullptr;
    static inline Tarnix::ArrayOf<TE::Vector3>* cornerBuffer = nullptr;
    static inline Tarnix::ArrayOf<float>* scratchCoords = nullptr;
    static inline int32_t lastUpdateFrame = -1;

    UIPanelGeometryChanged* onGeometryChanged;
    bool emitNormals;
    bool emitSecondUV;
    int32_t shadowMode;
    bool widgetsAreStatic;
    bool cullWhileScrolling;
    bool neverCull;
    bool sidesFollowPosition;
    bool padBySoftness;
    int32_t renderQueueMode;
    int32_t baseRenderQueue;
    ObjectList* widgets;
    ObjectList* drawCalls;
    TE::Matrix4x4 clipToLocal;
    TE::Vector4 drawCallClipRange;
    UIPanelClipMoved* onClipMoved;
    UIPanelMaterialOverride* materialOverride;
    UIDrawCallOnCreate* onDrawCallCreated;
    TE::Texture2D* clipTexture;
    float alpha;
    int32_t clipping;
    TE::Vector4 baseClipRegion;
    TE::Vector2 clipSoftness;
    int32_t depth;
    int32_t sortingOrder;
    Tarnix::String* sortingLayerName;
    bool rebuildAll;
    bool recheckVisibility;
    TE::Vector2 clipOffset;
    int32_t matrixFrame;
    int32_t alphaFrame;
    int32_t lastLayer;
    TE::Vector2 clipMin;
    TE::Vector2 clipMax;
    bool widgetsNeedSort;
    bool notifyScrollView;
    bool useSortingOrder;
    UIPanel* parentPanel;
    bool transformMoved;
    UIDrawCallOnRender* pendingOnRender;
    bool forcedVisible;

private:
    void UpdatePanel();
    void UpdateWidgetStates();
    void SyncLayers();
    bool NeedsBounds();
    void Fill(UIDrawCall* drawCall, UIWidget* widget);
    void Close(UIDrawCall* drawCall, int32_t count, bool needsBounds);
    void SortPanels();
};

// The class and its nested types, before the classes that refer to one another get members.
void DeclareUIPanel(Tarnix::Image* game);
void RegisterUIPanel(Tarnix::Image* game);
} // namespace Oxbel
