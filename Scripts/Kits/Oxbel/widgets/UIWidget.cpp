/*
 * Keeps a widget's colour, depth, visibility and panel membership in step, and turns its rectangle
 * into panel-space geometry. Setters and layout changes raise the flags changed and moved;
 * UpdateTransform detects movement, then UpdateGeometry refills or re-transforms the buffer and
 * lowers the flags, and WriteToBuffers hands the result on. Those two update steps and the corner
 * and matrix helpers use panel without testing it, so the widget must first have joined one
 * through CreatePanel; RemoveFromPanel undoes the joining. Effective alpha is cached by frame
 * number, and Invalidate drops that cache. The closing functions make the class and its nested
 * delegates known to the runtime, declaration first and members second.
 */
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIGeometry.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

void UIWidgetOnChange::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void UIWidgetOnPostFill::Invoke(UIWidget* widget, int32_t bufferOffset, Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs,
                                Tarnix::List<TE::Color>* cols)
{
    // The array holds the address of the int, a value type, but the object pointers themselves.
    // The order must match the delegate's parameter order.
    void* arguments[] = {widget, &bufferOffset, verts, uvs, cols};
    MulticastDelegate::Invoke(arguments, nullptr);
}

bool UIWidgetHitCheck::Invoke(TE::Vector3 worldPosition)
{
    void* arguments[] = {&worldPosition};
    Tarnix::Object* result = MulticastDelegate::Invoke(arguments, nullptr);
    // The answer comes back as a boxed bool; a null result counts as no hit.
    return result != nullptr && *static_cast<bool*>(Tarnix::Unbox(result));
}

namespace
{
float Lerp01(float from, float to, float t)
{
    return TE::Mathf::Lerp(from, to, t);
}

bool ApproximatelyEqual(TE::Color a, TE::Color b)
{
    return TE::Mathf::Approximately(a.r, b.r) && TE::Mathf::Approximately(a.g, b.g) && TE::Mathf::Approximately(a.b, b.b) &&
           TE::Mathf::Approximately(a.a, b.a);
}

std::string TypeNameOf(Tarnix::Object* object)
{
    Tarnix::String* name = OxbelTools::GetTypeName(object);
    // Three bytes are enough for the UTF-8 form of one UTF-16 unit, since a surrogate pair takes
    // four bytes for two units. A name of 8 units gets 25 bytes, and the resize then cuts the
    // string to the length really written.
    std::string out(size_t(name->GetLength()) * 3 + 1, '\0');
    out.resize(name->ToUtf8(out.data(), out.size()));
    return out;
}

// Leaves out the square root, so callers must compare the result with a squared tolerance.
float SquaredDistance(TE::Vector3 a, TE::Vector3 b)
{
    const TE::Vector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
} // namespace

// Sets the starting values before the rect base's constructor runs. The drawRegion of (0, 0, 1, 1)
// means the whole rectangle is drawn.
void UIWidget::Ctor()
{
    color = TE::Color{1, 1, 1, 1};
    pivot = int32_t(Pivot::Center);
    width = 100;
    height = 100;
    aspectRatio = 1.0f;
    // Managed references held in fields are stored through the Collector, here and in the rest of
    // the code, and not by plain assignment.
    Collector::StoreReference(&geometry, UIGeometry::New());
    fillGeometry = true;
    playMode = true;
    drawRegion = TE::Vector4{0, 0, 1, 1};
    isVisibleByAlpha = true;
    isVisibleByPanel = true;
    isInFront = true;
    Collector::StoreReference(&corners, Tarnix::ArrayOf<TE::Vector3>::New(4));
    // -1 stands for "no frame yet" in both stamps, so the first request for the alpha or the
    // matrix computes it.
    alphaFrameID = -1;
    matrixFrame = -1;
    UIRectBase::Ctor();
}

float UIWidget::GetAlpha()
{
    return color.a;
}

void UIWidget::SetAlpha(float value)
{
    if (color.a == value)
        return;
    color.a = value;
    // Children multiply this alpha into their own, so they have to be invalidated too.
    Invalidate(true);
}

// Differences within the Approximately tolerance are dropped and the old colour stays, unlike
// SetAlpha, which compares exactly.
void UIWidget::SetColor(TE::Color value)
{
    if (ApproximatelyEqual(color, value))
        return;
    // Must be taken before color is overwritten. Only the alpha reaches the children, so a pure
    // red, green or blue change leaves them alone.
    const bool alphaChanged = color.a != value.a;
    color = value;
    Invalidate(alphaChanged);
}

void UIWidget::SetColorNoAlpha(TE::Color value)
{
    if (color.r == value.r && color.g == value.g && color.b == value.b)
        return;
    color.r = value.r;
    color.g = value.g;
    color.b = value.b;
    Invalidate(false);
}

void UIWidget::SetDepth(int32_t value)
{
    if (depth == value)
        return;
    // The widget leaves the panel while it still has its old depth and is added again with the new
    // one, so the panel never holds it while its depth changes.
    if (IsLive(panel))
        panel->RemoveWidget(this);
    depth = value;
    if (IsLive(panel))
    {
        panel->AddWidget(this);
        // Outside play mode the sort and the rebuild are requested at once.
        if (!TE::Application::GetIsPlaying())
        {
            panel->SortWidgets();
            panel->RequestRebuild();
        }
    }
}

void UIWidget::SetOnRender(UIDrawCallOnRender* value)
{
    // The old handler has to come off the draw call before onRender is overwritten, because
    // onRender is what identifies it. Other handlers combined into the draw call stay in place.
    if (IsLive(drawCall) && drawCall->onRender != nullptr && onRender != nullptr)
        Collector::StoreReference(&drawCall->onRender,
                                  static_cast<UIDrawCallOnRender*>(Tarnix::MulticastDelegate::Remove(drawCall->onRender, onRender)));
    Collector::StoreReference(&onRender, value);
    if (IsLive(drawCall))
        Collector::StoreReference(&drawCall->onRender, static_cast<UIDrawCallOnRender*>(Tarnix::MulticastDelegate::Combine(drawCall->onRender, value)));
}

// Reads effectiveAlpha as last computed and does not refresh it, so the answer is as recent as the
// last Invalidate or UpdateGeometry.
bool UIWidget::GetIsVisible()
{
    return isVisibleByAlpha && isVisibleByPanel && isInFront && effectiveAlpha > 0.001f && OxbelTools::GetActive(this);
}

bool UIWidget::GetHasVertices()
{
    return geometry->GetHasVertices();
}

// May join a panel as a side effect. Depth 5 in a panel of depth 2 gives 2005. Widget depths of
// 1000 and more reach into the next panel's range: 1200 in panel 0 ranks above 100 in panel 1,
// which gives 1100.
int32_t UIWidget::GetRaycastDepth()
{
    if (!IsLive(panel))
        CreatePanel();
    if (!IsLive(panel))
        return depth;
    // Stored depths may be anything: computed wide and held to the int range.
    const int64_t wide = int64_t(depth) + int64_t(panel->depth) * 1000;
    return int32_t(std::clamp<int64_t>(wide, INT32_MIN, INT32_MAX));
}

// The edges are relative to the pivot, and drawRegion holds fractions of the size. With width 100,
// height 50, a pivot offset of (0.5, 0.5) and a region of (0, 0, 0.25, 1), x runs from -50 to 50
// and the result is (-50, -25, -25, 25). Fractions of exactly 0 or 1 at the outer edges skip the
// interpolation and return the edge itself.
TE::Vector4 UIWidget::GetDrawingDimensions()
{
    const TE::Vector2 offset = GetPivotOffset();
    const float x0 = -offset.x * width, y0 = -offset.y * height;
    const float x1 = x0 + width, y1 = y0 + height;
    return TE::Vector4{drawRegion.x == 0.0f ? x0 : Lerp01(x0, x1, drawRegion.x), drawRegion.y == 0.0f ? y0 : Lerp01(y0, y1, drawRegion.y),
                       drawRegion.z == 1.0f ? x1 : Lerp01(x0, x1, drawRegion.z), drawRegion.w == 1.0f ? y1 : Lerp01(y0, y1, drawRegion.w)};
}

TE::Material* UIWidget::GetMaterial()
{
    return material;
}

void UIWidget::SetMaterial(TE::Material* value)
{
    if (material == value)
        return;
    // Leaves the panel while the old material is still set, which also drops the draw call
    // reference. With no panel left, the base MarkAsChanged only raises the flag; OnUpdate joins a
    // panel again.
    RemoveFromPanel();
    Collector::StoreReference(&material, value);
    MarkAsChanged();
}

TE::Texture* UIWidget::GetMainTexture()
{
    // Goes through the virtual getter, so a subclass that supplies its material another way is
    // respected.
    TE::Material* own = GetMaterial();
    return IsLive(own) ? own->GetMainTexture() : nullptr;
}

void UIWidget::SetMainTexture(TE::Texture*)
{
    const std::string message = TypeNameOf(this) + Texts::kNoMainTextureSetter;
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), message.c_str());
}

// A null result also keeps UpdateGeometry from filling the widget, since it asks for a live shader
// first.
TE::Shader* UIWidget::GetShader()
{
    TE::Material* own = GetMaterial();
    return IsLive(own) ? own->GetShader() : nullptr;
}

void UIWidget::SetShader(TE::Shader*)
{
    const std::string message = TypeNameOf(this) + Texts::kNoShaderSetter;
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), message.c_str());
}

// Computes at most once for a given frameID; later calls return the stored value until Invalidate
// resets the stamp. Siblings asking the same parent in one frame therefore share its result.
float UIWidget::ComputeEffectiveAlpha(int32_t frameID)
{
    if (alphaFrameID != frameID)
    {
        alphaFrameID = frameID;
        UpdateEffectiveAlpha(frameID);
    }
    return effectiveAlpha;
}

void UIWidget::UpdateEffectiveAlpha(int32_t frameID)
{
    if (!isVisibleByAlpha || !isInFront)
    {
        effectiveAlpha = 0.0f;
        return;
    }
    UIRectBase* parent = GetParentRect();
    effectiveAlpha = parent != nullptr ? color.a * parent->ComputeEffectiveAlpha(frameID) : color.a;
}

// Ignores the widget's own visibility flags on purpose of the result: Invalidate derives
// isVisibleByAlpha from it. Using effectiveAlpha there would keep a hidden widget at 0, and it
// could never become visible again.
float UIWidget::CalculateCumulativeAlpha(int32_t frameID)
{
    UIRectBase* parent = GetParentRect();
    return parent != nullptr ? color.a * parent->ComputeEffectiveAlpha(frameID) : color.a;
}

void UIWidget::Invalidate(bool includeChildren)
{
    changed = true;
    alphaFrameID = -1;
    // Without a panel only the flags above are set; visibility is not worked out and the children
    // are not reached, even when includeChildren is true. CreatePanel calls this again after
    // joining.
    if (!IsLive(panel))
        return;
    // The panel is asked only when its answer can matter, that is, with clipping or with
    // hideIfOffScreen; otherwise the widget counts as visible.
    const bool visibleByPanel = (hideIfOffScreen || panel->GetHasCumulativeClipping()) ? panel->IsVisible(this) : true;
    const int32_t frame = TE::Time::GetFrameCount();
    const bool visibleByAlpha = CalculateCumulativeAlpha(frame) > 0.001f;
    UpdateVisibility(visibleByAlpha, visibleByPanel);
    // Has to follow UpdateVisibility, because it gives 0 or the real alpha depending on the
    // isVisibleByAlpha just stored.
    UpdateEffectiveAlpha(frame);
    if (includeChildren)
        UIRectBase::Invalidate(true);
}

// Returns whether either flag differed. A difference also raises changed, so that UpdateGeometry
// fills or empties the buffer to match.
bool UIWidget::UpdateVisibility(bool visibleByAlpha, bool visibleByPanel)
{
    if (isVisibleByAlpha == visibleByAlpha && isVisibleByPanel == visibleByPanel)
        return false;
    changed = true;
    isVisibleByAlpha = visibleByAlpha;
    isVisibleByPanel = visibleByPanel;
    return true;
}

// Does nothing for an inactive widget. In play mode it only raises the flag for the next update;
// outside play mode it also marks the draw call dirty and corrects the layer at once.
void UIWidget::MarkAsChanged()
{
    if (!OxbelTools::GetActive(this))
        return;
    changed = true;
    if (!playMode && IsLive(panel) && GetEnabled() && GetCachedGameObject()->GetActiveInHierarchy())
    {
        SetDirty();
        CheckLayer();
    }
}

void UIWidget::SetDirty()
{
    if (IsLive(drawCall))
        drawCall->isDirty = true;
    else if (GetIsVisible() && GetHasVertices())
        CreatePanel();
}

// Joins a panel only when the widget has started, is enabled and active, and has no live panel. In
// other cases it returns the current reference, which may be null, so callers test the result or
// the field.
UIPanel* UIWidget::CreatePanel()
{
    if (started && !IsLive(panel) && GetEnabled() && OxbelTools::GetActiveObject(GetCachedGameObject()))
    {
        // The field is set before AddWidget and Invalidate run, since Invalidate stops early
        // without a live panel.
        Collector::StoreReference(&panel, UIPanel::FindFor(GetCachedTransform(), true, GetCachedGameObject()->GetLayer()));
        if (IsLive(panel))
        {
            parentKnown = false;
            panel->AddWidget(this);
            // Joining calls out (the panel's draw-call callbacks).
            if (!IsLive(this) || !IsLive(panel))
                return IsLive(this) ? panel : nullptr;
            CheckLayer();
            Invalidate(true);
        }
    }
    return panel;
}

// Can be called repeatedly and without a panel. Clearing drawCall as well keeps SetDirty and
// SetOnRender from touching a draw call the widget no longer belongs to.
void UIWidget::RemoveFromPanel()
{
    if (IsLive(panel))
        panel->RemoveWidget(this);
    Collector::StoreReference(&panel, static_cast<UIPanel*>(nullptr));
    Collector::StoreReference(&drawCall, static_cast<UIDrawCall*>(nullptr));
}

// The panel's layer wins: the widget's own game object is moved to it, with a warning.
void UIWidget::CheckLayer()
{
    if (!IsLive(panel))
        return;
    const int32_t panelLayer = panel->GetGameObject()->GetLayer();
    if (panelLayer == GetCachedGameObject()->GetLayer())
        return;
    TE::Debug::LogWarning(Tarnix::String::New(Texts::kWidgetLayerMoved), this);
    GetCachedGameObject()->SetLayer(panelLayer);
}

void UIWidget::ParentHasChanged()
{
    UIRectBase::ParentHasChanged();
    if (!IsLive(panel))
        return;
    // Searches with the same arguments as CreatePanel, so both agree on the panel. The widget
    // leaves and joins again only if the search gives a different one.
    UIPanel* found = UIPanel::FindFor(GetCachedTransform(), true, GetCachedGameObject()->GetLayer());
    if (found != panel)
    {
        RemoveFromPanel();
        CreatePanel();
    }
}

// Takes two opposite corners from local to world to panel space. With width 100, height 50 and a
// pivot offset of (0, 0), the local points are (0, 0) and (100, 50). The panel must be live.
void UIWidget::PanelCorners(TE::Vector3& v0, TE::Vector3& v1)
{
    const TE::Vector2 offset = GetPivotOffset();
    const float x0 = -offset.x * width, y0 = -offset.y * height;
    TE::Transform* transform = GetCachedTransform();
    v0 = panel->clipToLocal.MultiplyPoint3x4(transform->TransformPoint(TE::Vector3{x0, y0, 0}));
    v1 = panel->clipToLocal.MultiplyPoint3x4(transform->TransformPoint(TE::Vector3{x0 + width, y0 + height, 0}));
}

// Returns true when the widget moved or its content changed. It leaves both flags set;
// UpdateGeometry is what lowers them, so moved stays true until then.
bool UIWidget::UpdateTransform(int32_t frame)
{
    (void)frame;
    playMode = TE::Application::GetIsPlaying();
    TE::Transform* transform = GetCachedTransform();
    // Movement is already known, so the corners are only recorded as the new reference for later
    // comparisons.
    if (moved)
    {
        matrixFrame = -1;
        transform->SetHasChanged(false);
        PanelCorners(oldV0, oldV1);
    }
    else if (!panel->widgetsAreStatic && transform->GetHasChanged())
    {
        // Resetting the stamp forces RefreshLocalToPanel to rebuild the matrix, even if it was
        // already built in this frame.
        matrixFrame = -1;
        transform->SetHasChanged(false);
        TE::Vector3 v0, v1;
        PanelCorners(v0, v1);
        // The limit is a squared distance, so it equals 0.001 units. A shift of 0.0005 is ignored,
        // but the old corners are kept then, so slow drift adds up until it passes the limit.
        if (SquaredDistance(oldV0, v0) > 0.000001f || SquaredDistance(oldV1, v1) > 0.000001f)
        {
            moved = true;
            oldV0 = v0;
            oldV1 = v1;
        }
    }
    // Fires for movement only, not when just the content changed.
    if (moved && onChange != nullptr)
        onChange->Invoke();
    return moved || changed;
}

void UIWidget::RefreshLocalToPanel(int32_t frame)
{
    if (matrixFrame == frame)
        return;
    // The right-hand matrix applies first: local to world, then world to panel. The stamp limits
    // this to once per frame unless UpdateTransform resets it.
    localToPanel = panel->clipToLocal * GetCachedTransform()->GetLocalToWorldMatrix();
    matrixFrame = frame;
}

bool UIWidget::UpdateGeometry(int32_t frame)
{
    const float alpha = ComputeEffectiveAlpha(frame);
    // A fade in a parent arrives here as a different alpha and causes a full refill, although
    // nothing on this widget was set.
    if (isVisibleByAlpha && alpha != lastAlpha)
        changed = true;
    lastAlpha = alpha;
    if (changed)
    {
        if (alpha > 0.001f && isVisibleByAlpha && IsLive(GetShader()))
        {
            // Remembered before the buffer is cleared. If the fill then yields nothing, returning
            // this value still reports the change when vertices that used to be drawn have gone.
            const bool hadVertices = geometry->GetHasVertices();
            // With fillGeometry off, the vertices already in the buffer are kept and only
            // transformed again.
            if (fillGeometry)
            {
                geometry->Clear();
                OnFill(geometry->verts, geometry->uvs, geometry->cols);
                // A subclass's fill may call out.
                if (!IsLive(this) || !IsLive(panel))
                    return false;
            }
            if (geometry->GetHasVertices())
            {
                RefreshLocalToPanel(frame);
                geometry->ApplyTransform(localToPanel, panel->emitNormals);
                moved = false;
                changed = false;
                return true;
            }
            changed = false;
            return hadVertices;
        }
        // The widget is no longer drawable but still has vertices. Returning true lets the caller
        // know that they have to disappear from what is drawn.
        if (geometry->GetHasVertices())
        {
            if (fillGeometry)
                geometry->Clear();
            moved = false;
            changed = false;
            return true;
        }
        moved = false;
        changed = false;
        return false;
    }
    // Movement alone needs no OnFill: the existing vertices are only put through the new matrix.
    if (moved && geometry->GetHasVertices())
    {
        RefreshLocalToPanel(frame);
        geometry->ApplyTransform(localToPanel, panel->emitNormals);
        moved = false;
        changed = false;
        return true;
    }
    moved = false;
    changed = false;
    return false;
}

void UIWidget::WriteToBuffers(Tarnix::List<TE::Vector3>* v, Tarnix::List<TE::Vector2>* u, Tarnix::List<TE::Color>* c, Tarnix::List<TE::Vector3>* n,
                              Tarnix::List<TE::Vector4>* t, Tarnix::List<TE::Vector4>* u2)
{
    geometry->WriteToBuffers(v, u, c, n, t, u2);
}

// Rounds the local position and brings the scale to 1, keeping the sign of x and y so that a
// mirrored widget stays mirrored. Scale (-2, 0.5, 3) becomes (-1, 1, 1).
void UIWidget::MakePixelPerfect()
{
    TE::Transform* transform = GetCachedTransform();
    const TE::Vector3 position = transform->GetLocalPosition();
    transform->SetLocalPosition(TE::Vector3{TE::Mathf::Round(position.x), TE::Mathf::Round(position.y), TE::Mathf::Round(position.z)});
    const TE::Vector3 scale = transform->GetLocalScale();
    transform->SetLocalScale(TE::Vector3{scale.x < 0.0f ? -1.0f : 1.0f, scale.y < 0.0f ? -1.0f : 1.0f, 1.0f});
}

// Takes the size from the local scale: (120, -40) gives width 120 and height 40. The fields are
// written directly, not through SetWidth and SetHeight, and the scale itself is left as it is.
void UIWidget::UpgradeFromScale()
{
    const TE::Vector3 scale = GetCachedTransform()->GetLocalScale();
    // Wide, so that the most negative scale does not overflow.
    width = int32_t(std::min<int64_t>(std::abs(int64_t(TE::Mathf::RoundToInt(scale.x))), INT32_MAX));
    height = int32_t(std::min<int64_t>(std::abs(int64_t(TE::Mathf::RoundToInt(scale.y))), INT32_MAX));
    OxbelTools::UpdateWidgetCollider(GetGameObject(), true);
}

// Orders by depth, then by material, so that widgets of equal depth sharing a material end up side
// by side. A missing material sorts after a live one. The instance ID only gives a consistent
// order and has no visual meaning. Neither argument may be null.
int32_t UIWidget::CompareByDepthThenMaterial(UIWidget* left, UIWidget* right)
{
    if (left->depth < right->depth)
        return -1;
    if (left->depth > right->depth)
        return 1;
    TE::Material* leftMaterial = left->GetMaterial();
    TE::Material* rightMaterial = right->GetMaterial();
    if (leftMaterial == rightMaterial)
        return 0;
    if (!IsLive(leftMaterial))
        return 1;
    if (!IsLive(rightMaterial))
        return -1;
    return leftMaterial->GetInstanceID() < rightMaterial->GetInstanceID() ? -1 : 1;
}

// Widget depth and material decide only between widgets whose panels compare as equal.
int32_t UIWidget::CompareByPanelThenDepth(UIWidget* left, UIWidget* right)
{
    const int32_t byPanel = UIPanel::CompareByDepth(left->panel, right->panel);
    return byPanel != 0 ? byPanel : CompareByDepthThenMaterial(left, right);
}

void UIWidget::Awake()
{
    UIRectBase::Awake();
    playMode = TE::Application::GetIsPlaying();
}

// Drops any panel and draw call references and sets moved, so that the first UpdateTransform
// records the corners. Joining is left to OnStart and OnUpdate.
void UIWidget::OnInit()
{
    UIRectBase::OnInit();
    RemoveFromPanel();
    moved = true;
    UpdateMessage();
}

void UIWidget::OnStart()
{
    CreatePanel();
}

// Retries until a panel is found, which also brings back a widget that left its panel through
// SetMaterial.
void UIWidget::OnUpdate()
{
    if (!IsLive(panel))
        CreatePanel();
}

void UIWidget::OnDisable()
{
    // Leaves the panel before the base class does its own disabling.
    RemoveFromPanel();
    UIRectBase::OnDisable();
}

void UIWidget::OnDestroy()
{
    RemoveFromPanel();
}
} // namespace Oxbel

namespace Oxbel
{
// The widget class is built first because the three delegate classes are nested in it.
void DeclareUIWidget(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIWidget;
    Class* widget = ClassBuilder<Self>(game, "", "UIWidget");
    ClassBuilder<UIWidgetOnChange>(widget, "OnChangeCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIWidgetOnChange::Invoke);
    ClassBuilder<UIWidgetOnPostFill>(widget, "OnPostFillCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIWidgetOnPostFill::Invoke);
    ClassBuilder<UIWidgetHitCheck>(widget, "HitCheck", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIWidgetHitCheck::Invoke);
}

void RegisterUIWidget(Tarnix::Image*)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIWidget;
    // Extends the class made by DeclareUIWidget, which therefore has to run first.
    Class* widget = Self::StaticClass();
    // Three kinds of field: public but not saved, protected and saved through SerializeField, and
    // protected run-time state that is not saved. Fields listed without flags take the builder's
    // default.
    constexpr uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kStored = FieldAttributes::Family;
    constexpr uint16_t kOwn = FieldAttributes::Family | FieldAttributes::NotSerialized;

    // The strings are the names by which the runtime knows the members, independent of the C++
    // names. The get_ and set_ pairs carry the accessor flag that marks them as property
    // accessors.
    ClassBuilder<Self>::Extend(widget)
        .Field("color", &Self::color, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pivot", &Self::pivot, kStored).MemberAttribute<TE::SerializeField>()
        .Field("width", &Self::width, kStored).MemberAttribute<TE::SerializeField>()
        .Field("height", &Self::height, kStored).MemberAttribute<TE::SerializeField>()
        .Field("depth", &Self::depth, kStored).MemberAttribute<TE::SerializeField>()
        .Field("material", &Self::material, kStored).MemberAttribute<TE::SerializeField>()
        .Field("onChange", &Self::onChange, kRunTime)
        .Field("onPostFill", &Self::onPostFill, kRunTime)
        .Field("onRender", &Self::onRender, kOwn)
        .Field("autoResizeBoxCollider", &Self::autoResizeBoxCollider)
        .Field("hideIfOffScreen", &Self::hideIfOffScreen)
        .Field("keepAspectRatio", &Self::keepAspectRatio)
        .Field("aspectRatio", &Self::aspectRatio)
        .Field("hitCheck", &Self::hitCheck, kRunTime)
        .Field("panel", &Self::panel, kRunTime)
        .Field("geometry", &Self::geometry, kRunTime)
        .Field("fillGeometry", &Self::fillGeometry, kRunTime)
        .Field("playMode", &Self::playMode, kOwn)
        .Field("drawRegion", &Self::drawRegion, kStored).MemberAttribute<TE::SerializeField>()
        .Field("localToPanel", &Self::localToPanel, kOwn)
        .Field("isVisibleByAlpha", &Self::isVisibleByAlpha, kOwn)
        .Field("isVisibleByPanel", &Self::isVisibleByPanel, kOwn)
        .Field("isInFront", &Self::isInFront, kOwn)
        .Field("lastAlpha", &Self::lastAlpha, kOwn)
        .Field("moved", &Self::moved, kOwn)
        .Field("drawCall", &Self::drawCall, kRunTime)
        .Field("corners", &Self::corners, kOwn)
        .Field("alphaFrameID", &Self::alphaFrameID, kOwn)
        .Field("matrixFrame", &Self::matrixFrame, kOwn)
        .Field("oldV0", &Self::oldV0, kOwn)
        .Field("oldV1", &Self::oldV1, kOwn)
        .Constructor<&Self::Ctor>()
        .Method("get_color", &Self::GetColor, RH::kAccessor)
        .Method("set_color", &Self::SetColor, RH::kAccessor)
        .Method("SetColorNoAlpha", &Self::SetColorNoAlpha)
        .Method("get_alpha", &Self::GetAlpha, RH::kAccessor)
        .Method("set_alpha", &Self::SetAlpha, RH::kAccessor)
        .Method("get_depth", &Self::GetDepth, RH::kAccessor)
        .Method("set_depth", &Self::SetDepth, RH::kAccessor)
        .Method("set_onRender", &Self::SetOnRender, RH::kAccessor)
        .Method("get_isVisible", &Self::GetIsVisible, RH::kAccessor)
        .Method("get_hasVertices", &Self::GetHasVertices, RH::kAccessor)
        .Method("get_raycastDepth", &Self::GetRaycastDepth, RH::kAccessor)
        .Method("get_drawingDimensions", &Self::GetDrawingDimensions, RH::kAccessor)
        .Method("get_material", &Self::GetMaterial, RH::kAccessor)
        .Method("set_material", &Self::SetMaterial, RH::kAccessor)
        .Method("get_mainTexture", &Self::GetMainTexture, RH::kAccessor)
        .Method("set_mainTexture", &Self::SetMainTexture, RH::kAccessor)
        .Method("get_shader", &Self::GetShader, RH::kAccessor)
        .Method("set_shader", &Self::SetShader, RH::kAccessor)
        .Method("get_relativeScale", &Self::GetRelativeScale, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("There is no relative scale anymore. Widgets now have width and height instead"); })
        .Method("get_minWidth", &Self::GetMinWidth, RH::kAccessor)
        .Method("get_minHeight", &Self::GetMinHeight, RH::kAccessor)
        .Method("get_border", &Self::GetBorder, RH::kAccessor)
        .Method("get_width", &Self::GetWidth, RH::kAccessor)
        .Method("set_width", &Self::SetWidth, RH::kAccessor)
        .Method("get_height", &Self::GetHeight, RH::kAccessor)
        .Method("set_height", &Self::SetHeight, RH::kAccessor)
        .Method("get_pivot", &Self::GetPivot, RH::kAccessor)
        .Method("set_pivot", &Self::SetPivot, RH::kAccessor)
        .Method("get_rawPivot", &Self::GetRawPivot, RH::kAccessor)
        .Method("set_rawPivot", &Self::SetRawPivot, RH::kAccessor)
        .Method("get_drawRegion", &Self::GetDrawRegion, RH::kAccessor)
        .Method("set_drawRegion", &Self::SetDrawRegion, RH::kAccessor)
        .Method("get_pivotOffset", &Self::GetPivotOffset, RH::kAccessor)
        .Method("get_localCorners", &Self::GetLocalCorners, RH::kAccessor)
        .Method("get_worldCorners", &Self::GetWorldCorners, RH::kAccessor)
        .Method("get_localSize", &Self::GetLocalSize, RH::kAccessor)
        .Method("get_localCenter", &Self::GetLocalCenter, RH::kAccessor)
        .Method("get_worldCenter", &Self::GetWorldCenter, RH::kAccessor)
        .Method("get_hasBoxCollider", &Self::GetHasBoxCollider, RH::kAccessor)
        .Method("SetDimensions", &Self::SetDimensions)
        .Method("SetRect", &Self::SetRect)
        .Method("ResizeCollider", &Self::ResizeCollider)
        .Method("MarkAsChanged", &Self::MarkAsChanged)
        .Method("SetDirty", &Self::SetDirty)
        .Method("CreatePanel", &Self::CreatePanel)
        .Method("RemoveFromPanel", &Self::RemoveFromPanel)
        .Method("CheckLayer", &Self::CheckLayer)
        .Method("MakePixelPerfect", &Self::MakePixelPerfect)
        .Method("UpgradeFromScale", &Self::UpgradeFromScale)
        .Method("UpdateVisibility", &Self::UpdateVisibility)
        .Method("UpdateTransform", &Self::UpdateTransform)
        .Method("UpdateGeometry", &Self::UpdateGeometry)
        .Method("CalculateCumulativeAlpha", &Self::CalculateCumulativeAlpha)
        .Method("CompareByDepthThenMaterial", &Self::CompareByDepthThenMaterial)
        .Method("CompareByPanelThenDepth", &Self::CompareByPanelThenDepth)
        .Method("OnDestroy", &Self::OnDestroy, MethodAttributes::Family);
}
} // namespace Oxbel
