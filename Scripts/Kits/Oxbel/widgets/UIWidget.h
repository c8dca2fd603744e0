#pragma once
// UIWidget: the base of every visible element: an anchored rectangle (UIRectBase) of whole
// pixels with a pivot, a colour with alpha, a depth inside its panel and a geometry buffer its
// subclasses fill (OnFill) with quadrangles. It draws nothing itself: it registers with the
// panel above it, which once a frame has it re-transform (moved) or refill (changed) and copies
// the geometry of neighbours of one material, texture and shader into one draw call. On its own
// (no material) it is an invisible, sized hit area: "Oxbel/UI/Invisible Widget". Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace TrelmEngine
{
class Material;
class Shader;
class Texture;
struct Bounds;
} // namespace TrelmEngine

namespace Oxbel
{
class UIDrawCall;
class UIDrawCallOnRender;
class UIGeometry;
class UIPanel;
class UIWidget;

// () -> nothing: the widget moved or resized in panel space.
class UIWidgetOnChange : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIWidgetOnChange, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

// (widget, buffer offset, vertices, texture coordinates, colours) -> nothing.
class UIWidgetOnPostFill : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIWidgetOnPostFill, Tarnix::MulticastDelegate)
public:
    void Invoke(UIWidget* widget, int32_t bufferOffset, Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols);
};

// (world position) -> whether it hits.
class UIWidgetHitCheck : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIWidgetHitCheck, Tarnix::MulticastDelegate)
public:
    bool Invoke(TE::Vector3 worldPosition);
};

enum class UIWidgetPivot : int32_t
{
    TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight,
};

enum class AspectRatioSource : int32_t
{
    Free = 0,
    BasedOnWidth = 1,
    BasedOnHeight = 2,
};

class UIWidget : public UIRectBase
{
    TARNIX_CLASS(UIWidget, UIRectBase)
public:
    using Pivot = UIWidgetPivot;
    // The table's defaults, then the rect base's.
    void Ctor();

    // The rect base's slots.
    float GetAlpha() override;
    void SetAlpha(float value) override;
    float ComputeEffectiveAlpha(int32_t frameID) override;
    Tarnix::ArrayOf<TE::Vector3>* GetLocalCorners() override;
    Tarnix::ArrayOf<TE::Vector3>* GetWorldCorners() override;
    void Invalidate(bool includeChildren) override;
    Tarnix::ArrayOf<TE::Vector3>* GetSides(TE::Transform* relativeTo) override;
    void OnInit() override;
    void OnDisable() override;
    void Awake() override;
    void OnAnchor() override;
    void SetRect(float x, float y, float width, float height) override;
    void ParentHasChanged() override;
    void OnStart() override;
    void OnUpdate() override;
    // The widget's own slots, in slot order.
    virtual TE::Vector2 GetLocalSize();
    // (left, bottom, right, top) of the drawn part of the rectangle.
    virtual TE::Vector4 GetDrawingDimensions();
    virtual TE::Material* GetMaterial();
    virtual void SetMaterial(TE::Material* value);
    virtual TE::Texture* GetMainTexture();
    // Raises NotImplementedException in the base.
    virtual void SetMainTexture(TE::Texture* value);
    virtual TE::Shader* GetShader();
    virtual void SetShader(TE::Shader* value);
    virtual void MarkAsChanged();
    virtual void UpgradeFromScale();
    virtual void MakePixelPerfect();
    virtual int32_t GetMinWidth() { return 2; }
    virtual int32_t GetMinHeight() { return 2; }
    virtual TE::Vector4 GetBorder() { return TE::Vector4{0, 0, 0, 0}; }
    virtual void OnFill(Tarnix::List<TE::Vector3>*, Tarnix::List<TE::Vector2>*, Tarnix::List<TE::Color>*) {}

    TE::Color GetColor() { return color; }
    void SetColor(TE::Color value);
    void SetColorNoAlpha(TE::Color value);
    int32_t GetDepth() { return depth; }
    void SetDepth(int32_t value);
    void SetOnRender(UIDrawCallOnRender* value);
    bool GetIsVisible();
    bool GetHasVertices();
    // depth + 1000 x the panel's depth, held to the int range.
    int32_t GetRaycastDepth();
    TE::Vector2 GetRelativeScale() { return TE::Vector2{1, 1}; }

    // Size and place (width and height move anchors when anchored).
    int32_t GetWidth() { return width; }
    void SetWidth(int32_t value);
    int32_t GetHeight() { return height; }
    void SetHeight(int32_t value);
    int32_t GetPivot() { return pivot; }
    // Moves the transform so that the rectangle stays.
    void SetPivot(int32_t value);
    int32_t GetRawPivot() { return pivot; }
    void SetRawPivot(int32_t value);
    TE::Vector4 GetDrawRegion() { return drawRegion; }
    void SetDrawRegion(TE::Vector4 value);
    TE::Vector2 GetPivotOffset();
    TE::Vector3 GetLocalCenter();
    TE::Vector3 GetWorldCenter();
    bool GetHasBoxCollider();
    void SetDimensions(int32_t w, int32_t h);
    TE::Bounds CalculateBounds();
    TE::Bounds CalculateBounds(TE::Transform* relativeParent);
    void ResizeCollider();

    void UpdateEffectiveAlpha(int32_t frameID);
    float CalculateCumulativeAlpha(int32_t frameID);
    bool UpdateVisibility(bool visibleByAlpha, bool visibleByPanel);
    void SetDirty();
    UIPanel* CreatePanel();
    void RemoveFromPanel();
    void CheckLayer();
    // Whether the widget's draw call needs refreshing.
    bool UpdateTransform(int32_t frame);
    // Whether its panel-space geometry changed.
    bool UpdateGeometry(int32_t frame);
    void WriteToBuffers(Tarnix::List<TE::Vector3>* v, Tarnix::List<TE::Vector2>* u, Tarnix::List<TE::Color>* c, Tarnix::List<TE::Vector3>* n,
                        Tarnix::List<TE::Vector4>* t, Tarnix::List<TE::Vector4>* u2);

    static int32_t CompareByDepthThenMaterial(UIWidget* left, UIWidget* right);
    static int32_t CompareByPanelThenDepth(UIWidget* left, UIWidget* right);

    void OnDestroy();

    TE::Color color;
    int32_t pivot;
    int32_t width;
    int32_t height;
    int32_t depth;
    TE::Material* material;
    UIWidgetOnChange* onChange;
    UIWidgetOnPostFill* onPostFill;
    UIDrawCallOnRender* onRender;
    bool autoResizeBoxCollider;
    bool hideIfOffScreen;
    int32_t keepAspectRatio;
    float aspectRatio;
    UIWidgetHitCheck* hitCheck;
    UIPanel* panel;
    UIGeometry* geometry;
    bool fillGeometry;
    bool playMode;
    TE::Vector4 drawRegion;
    TE::Matrix4x4 localToPanel;
    bool isVisibleByAlpha;
    bool isVisibleByPanel;
    bool isInFront;
    float lastAlpha;
    bool moved;
    UIDrawCall* drawCall;
    Tarnix::ArrayOf<TE::Vector3>* corners;
    int32_t alphaFrameID;
    int32_t matrixFrame;
    TE::Vector3 oldV0;
    TE::Vector3 oldV1;

private:
    // The rectangle's corners (x0, y0) and (x1, y1) in panel space.
    void PanelCorners(TE::Vector3& v0, TE::Vector3& v1);
    void RefreshLocalToPanel(int32_t frame);
    // Moves the edges by whole pixels (position and size) and re-derives the anchored offsets.
    void AdjustEdges(int32_t left, int32_t bottom, int32_t right, int32_t top);
};

// The class and its nested types, before the classes that refer to one another get members.
void DeclareUIWidget(Tarnix::Image* game);
void RegisterUIWidget(Tarnix::Image* game);
} // namespace Oxbel
