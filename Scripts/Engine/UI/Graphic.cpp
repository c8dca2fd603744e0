/*
 * Turns changes to a canvas element into deferred work, then does that work. Setters and hierarchy
 * messages call the Mark methods: vertices and material each set a flag and queue the element with
 * CanvasRebuildRegistry, while layout goes straight to LayoutRootRebuilder. Rebuild later turns
 * the flags into a mesh, a material and a texture on the canvas renderer. Geometry passes through
 * one vertex helper and one worker mesh shared between graphics, so each rebuild overwrites what
 * the last one left there. The cached canvas decides where the element is listed for raycasts, so
 * the old canvas must still be at hand when the element is taken off its list. Raycasts and fades
 * work directly on components and renderer, outside the rebuild.
 */
#include "Scripts/Engine/UI/Graphic.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasGraphicRegistry.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/PropertyChange.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
using ComponentPool = SharedListPool<TE::Component*>;
using CanvasPool = SharedListPool<TE::Canvas*>;

// The components of the object that implement the interface, in the engine's order.
void ImplementingOn(TE::GameObject* object, Tarnix::Class* interfaceClass, Tarnix::List<TE::Component*>* results)
{
    object->GetComponents<TE::Component>(results);
    // Walks backwards so that RemoveAt shifts only entries already tested. Going forwards,
    // removing index 1 of three would move index 2 into its place and the loop would skip it.
    for (int32_t i = results->Count() - 1; i >= 0; --i)
    {
        // Null entries are dropped too, so callers can use what is left without a null test.
        TE::Component* component = (*results)[i];
        if (component == nullptr || !component->GetClass()->IsSubclassOf(interfaceClass, true))
            results->RemoveAt(i);
    }
}

// Ctor leaves the callback fields unset, so a graphic nobody listens to arrives here with null.
void RunListeners(Graphic::Callback* listeners)
{
    if (listeners != nullptr)
        listeners->Invoke();
}

// Whether the canvas snaps to pixels: screen space, a scale, pixel perfect.
bool SnapsToPixels(TE::Canvas* canvas)
{
    // Liveness is tested first because the other three tests call into the canvas. When one of the
    // four fails, the callers use their unsnapped value.
    return IsAlive(canvas) && canvas->GetRenderMode() != TE::RenderMode::WorldSpace && canvas->GetScaleFactor() != 0.0f && canvas->GetPixelPerfect();
}

// A missing component the steps go on with is the runtime's null-reference failure.
template<class T>
T* Required(T* component)
{
    // Only the pointer is tested, not whether the component is still alive.
    if (component == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), kMissingComponent);
    return component;
}

// Answers false for null, so Raycast can pass list entries on unchecked.
bool IsOfClass(Tarnix::Object* object, Tarnix::Class* klass)
{
    return object != nullptr && object->GetClass()->HasParent(klass);
}
} // namespace

void Graphic::Ctor()
{
    m_Color = {1.0f, 1.0f, 1.0f, 1.0f};
    m_RaycastTarget = true;
    // With this on, RebuildGeometry calls the mesh form of OnPopulateMesh. A derived class must
    // turn it off to have its mesh modifiers receive the vertex helper instead of the mesh.
    useLegacyMeshGeneration = true;
    // References held in fields and statics are written through StoreReference here, not by plain
    // assignment, so that the collector learns of them. Keep to this when adding one.
    Collector::StoreReference(&m_ColorTweenRunner, ColorTweenRunner::New());
    m_ColorTweenRunner->Init(this);
}

void Graphic::SetColor(TE::Color value)
{
    // The helper compares and stores in one step, so m_Color already holds the new value when the
    // dirty-vertices listeners run. Vertices are enough to mark because OnPopulateMesh writes the
    // colour into each vertex.
    if (PropertyChange::SetColorIfChanged(m_Color, value))
        MarkVerticesDirty();
}

void Graphic::MarkAllDirty()
{
    // A skip flag is used up by the next call, whoever makes it. With m_SkipLayoutUpdate set, the
    // first call leaves the layout alone and the second marks it again.
    if (m_SkipLayoutUpdate)
        m_SkipLayoutUpdate = false;
    else
        MarkLayoutDirty();
    if (m_SkipMaterialUpdate)
        m_SkipMaterialUpdate = false;
    else
        MarkMaterialDirty();
    // Vertices have no skip flag, so this step runs on every call.
    MarkVerticesDirty();
}

void Graphic::MarkLayoutDirty()
{
    if (!IsActive())
        return;
    // Layout keeps no dirty flag in the graphic; the request is handed over at once, and Rebuild
    // has no part in it.
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
    RunListeners(m_OnDirtyLayoutCallback);
}

void Graphic::MarkVerticesDirty()
{
    // A mark made while inactive is dropped, not remembered. OnEnable calls MarkAllDirty, which
    // makes up for it.
    if (!IsActive())
        return;
    // The flag is set before queueing because the queue only says that this graphic needs a
    // rebuild; the flag tells Rebuild which part to do.
    m_VertsDirty = true;
    CanvasRebuildRegistry::RegisterForGraphicRebuild(this);
    RunListeners(m_OnDirtyVertsCallback);
}

void Graphic::MarkMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasRebuildRegistry::RegisterForGraphicRebuild(this);
    RunListeners(m_OnDirtyMaterialCallback);
}

TE::Material* Graphic::DefaultUIMaterial()
{
    // The test is for liveness, not just null, so a destroyed default material is fetched again.
    // The result is shared by all graphics.
    if (!IsAlive(s_DefaultUI))
        Collector::StoreReference(&s_DefaultUI, TE::Canvas::GetDefaultCanvasMaterial());
    return s_DefaultUI;
}

TE::Material* Graphic::GetDefaultMaterial()
{
    return DefaultUIMaterial();
}

TE::Material* Graphic::GetMaterial()
{
    return IsAlive(m_Material) ? m_Material : GetDefaultMaterial();
}

void Graphic::SetMaterial(TE::Material* value)
{
    // Uses the engine's object equality rather than comparing pointers. An equal value is not
    // stored and marks nothing.
    if (TE::Object::op_Equality(m_Material, value))
        return;
    Collector::StoreReference(&m_Material, value);
    MarkMaterialDirty();
}

TE::Material* Graphic::GetMaterialForRendering()
{
    TE::Material* material = GetMaterial();
    // The list is borrowed from a pool: it goes back before the method returns and must not be
    // used after that.
    Tarnix::List<TE::Component*>* modifiers = ComponentPool::Get();
    ImplementingOn(GetGameObject(), IRenderMaterialModifier::StaticClass(), modifiers);
    // Each modifier receives the result of the one before. With modifiers A and then B, the
    // renderer gets B(A(material)), so the component order on the object matters.
    for (int32_t i = 0; i < modifiers->Count(); ++i)
        material = GraphicCalls::ModifyRenderMaterial((*modifiers)[i], material);
    ComponentPool::Release(modifiers);
    return material;
}

TE::Texture* Graphic::GetMainTexture()
{
    // Filled in by OnEnable, so it is null until some graphic has been enabled.
    return s_WhiteTexture;
}

void Graphic::CullingChanged()
{
    // Rebuild leaves the flags set when it is called on a culled renderer, so they still show what
    // is owed. Queueing again here is what gets that work done once the element is visible.
    if (!RequireCanvasRenderer()->GetCull() && (m_VertsDirty || m_MaterialDirty))
        CanvasRebuildRegistry::RegisterForGraphicRebuild(this);
}

void Graphic::Rebuild(RebuildPhase phase)
{
    TE::CanvasRenderer* renderer = GetCanvasRenderer();
    // Leaving early keeps both flags, so the work stays pending instead of being lost.
    if (renderer == nullptr || renderer->GetCull() || phase != RebuildPhase::PreRender)
        return;
    if (m_VertsDirty)
    {
        RebuildGeometry();
        // Cleared after the work, so a vertices mark made from inside RebuildGeometry is cleared
        // along with it.
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        ApplyMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::ApplyMaterial()
{
    // The renderer keeps its old material and texture in this case; the next OnEnable marks the
    // material again.
    if (!IsActive())
        return;
    TE::CanvasRenderer* renderer = RequireCanvasRenderer();
    // The count is set first so that slot 0 exists when the material is put into it.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(GetMaterialForRendering(), 0);
    renderer->SetTexture(GetMainTexture());
}

void Graphic::RebuildGeometry()
{
    TE::RectTransform* rect = GetRectTransform();
    // Only a negative size counts as nothing to draw. A width of -10 gives an empty mesh, while a
    // width of 0 still calls OnPopulateMesh.
    const bool populate = rect != nullptr && rect->GetRect().width >= 0.0f && rect->GetRect().height >= 0.0f;
    VertexHelper* vertices = SharedVertexHelper();
    TE::Mesh* mesh = WorkerMesh();
    // The clearing branches are needed because the shared mesh and helper may still hold another
    // graphic's geometry, which would otherwise be drawn here.
    if (populate)
    {
        if (useLegacyMeshGeneration)
            OnPopulateMesh(mesh);
        else
            OnPopulateMesh(vertices);
    }
    else if (useLegacyMeshGeneration)
        mesh->Clear();
    else
        vertices->Clear();

    // Modifiers run even on cleared geometry, so an implementation must cope with having no
    // vertices.
    Tarnix::List<TE::Component*>* modifiers = ComponentPool::Get();
    ImplementingOn(GetGameObject(), IMeshModifier::StaticClass(), modifiers);
    for (int32_t i = 0; i < modifiers->Count(); ++i)
    {
        if (useLegacyMeshGeneration)
            GraphicCalls::ModifyMesh((*modifiers)[i], mesh);
        else
            GraphicCalls::ModifyMesh((*modifiers)[i], vertices);
    }
    ComponentPool::Release(modifiers);

    // In legacy mode the mesh is already filled and the modifiers have changed it directly;
    // filling it from the helper again would throw their changes away.
    if (!useLegacyMeshGeneration)
        vertices->FillMesh(mesh);
    // An empty mesh is handed over as well, which removes geometry shown earlier.
    RequireCanvasRenderer()->SetMesh(mesh);
}

void Graphic::OnPopulateMesh(TE::Mesh* mesh)
{
    VertexHelper* vertices = SharedVertexHelper();
    // The call is virtual, so a derived class that overrides only the vertex helper form also
    // works in legacy mode.
    OnPopulateMesh(vertices);
    vertices->FillMesh(mesh);
}

void Graphic::OnPopulateMesh(VertexHelper* vertices)
{
    const TE::Rect r = GetSnappedRect();
    // Holds left, bottom, right and top rather than a size. A rect at (-50, -20) of 100 by 40
    // gives (-50, -20, 50, 20).
    const TE::Vector4 v{r.x, r.y, r.x + r.width, r.y + r.height};
    const TE::Color32 color = TE::ToColor32(GetColor());
    // The helper is shared, so vertices from its last use must go before the indices below can
    // start at 0.
    vertices->Clear();
    vertices->AddVertex({v.x, v.y, 0.0f}, color, {0.0f, 0.0f});
    vertices->AddVertex({v.x, v.w, 0.0f}, color, {0.0f, 1.0f});
    vertices->AddVertex({v.z, v.w, 0.0f}, color, {1.0f, 1.0f});
    vertices->AddVertex({v.z, v.y, 0.0f}, color, {1.0f, 0.0f});
    // The corners run bottom left, top left, top right, bottom right. Both triangles use the
    // diagonal from 0 to 2 and keep the same winding.
    vertices->AddTriangle(0, 1, 2);
    vertices->AddTriangle(2, 3, 0);
}

bool Graphic::Raycast(TE::Vector2 screenPoint, TE::Camera* eventCamera)
{
    // The raycast-target flag is not consulted here; only activity and the filters decide.
    if (!GetIsActiveAndEnabled())
        return false;
    Tarnix::List<TE::Component*>* components = ComponentPool::Get();
    // Kept across the whole walk, so it affects later groups on the same object as well as those
    // on its parents.
    bool ignoreParentGroups = false;
    bool continueUpward = true;
    for (TE::Transform* at = GetTransform(); at != nullptr && continueUpward; at = at->GetParent())
    {
        at->GetComponents<TE::Component>(components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            TE::Component* component = (*components)[i];
            // This only stops the step to the parent. The remaining components of this object are
            // still asked, including a canvas group placed after the canvas.
            if (IsOfClass(component, TE::Canvas::StaticClass()) && static_cast<TE::Canvas*>(component)->GetOverrideSorting())
                continueUpward = false;
            bool accepted = true;
            if (IsOfClass(component, TE::CanvasGroup::StaticClass()))
            {
                // Only canvas groups are passed over; other raycast filters further up can still
                // reject the hit.
                if (ignoreParentGroups)
                    continue;
                auto* group = static_cast<TE::CanvasGroup*>(component);
                accepted = group->AcceptsRaycastAt(screenPoint, eventCamera);
                if (accepted)
                    ignoreParentGroups = group->GetIgnoreParentGroups();
            }
            else if (component != nullptr && component->GetClass()->IsSubclassOf(IRaycastLocationFilter::StaticClass(), true))
            {
                accepted = GraphicCalls::AcceptsRaycastAt(component, screenPoint, eventCamera);
                // A filter may destroy this graphic (or what holds it): a graphic that is gone is
                // not hit.
                accepted = accepted && !IsDestroyed();
            }
            // One refusal settles the answer, so the walk ends at once. The pooled list has to be
            // returned on this exit as well as at the end.
            if (!accepted)
            {
                ComponentPool::Release(components);
                return false;
            }
        }
    }
    ComponentPool::Release(components);
    return true;
}

void Graphic::FadeColor(TE::Color target, float duration, bool ignoreTimeScale, bool useAlpha)
{
    FadeColor(target, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::FadeColor(TE::Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRgb)
{
    TE::CanvasRenderer* renderer = GetCanvasRenderer();
    // With no channel chosen nothing is touched, and a fade already running goes on.
    if (renderer == nullptr || (!useRgb && !useAlpha))
        return;
    const TE::Color current = renderer->GetColor();
    // All four channels are compared exactly, whichever of them the fade is going to use.
    if (current.r == target.r && current.g == target.g && current.b == target.b && current.a == target.a)
    {
        // Without this, a running fade would carry the renderer away from the colour just asked
        // for.
        m_ColorTweenRunner->EndTween();
        return;
    }
    TweenedColor tween{};
    tween.m_Duration = duration;
    // Starting from what the renderer shows now lets a new fade take over from a half-finished one
    // without a jump.
    tween.m_StartColor = current;
    tween.m_TargetColor = target;
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // The case with neither channel has already returned, so AlphaOnly is reached only when
    // useAlpha is set and useRgb is not.
    tween.m_TweenMode = useRgb && useAlpha ? ColorFadeMode::All : (useRgb ? ColorFadeMode::RgbOnly : ColorFadeMode::AlphaOnly);
    using SetColorAction = TE::Events::TrelmAction<TE::Color>;
    // Looked up once and reused, since the method is the same for all renderers; only the
    // delegate's target differs.
    static const Tarnix::Method* const s_SetColor = TE::CanvasRenderer::StaticClass()->FindOwnMethod("SetColor", 1);
    tween.AddChangedListener(static_cast<SetColorAction*>(Tarnix::Delegate::Create(SetColorAction::StaticClass(), renderer, s_SetColor)));
    m_ColorTweenRunner->BeginTween(tween);
}

void Graphic::FadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The zeros only fill the colour argument: with useRgb false the tween is set to AlphaOnly.
    FadeColor({0.0f, 0.0f, 0.0f, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::FindCanvas()
{
    Tarnix::List<TE::Canvas*>* canvases = CanvasPool::Get();
    GetGameObject()->GetComponentsInParent<TE::Canvas>(false, canvases);
    // With no canvas above, the cache is cleared, so GetCanvas answers null and callers must allow
    // for that.
    if (canvases->Count() == 0)
        Collector::StoreReference(&m_Canvas, static_cast<TE::Canvas*>(nullptr));
    // The first active and enabled canvas in list order wins; disabled ones are passed over.
    for (int32_t i = 0; i < canvases->Count(); ++i)
        if ((*canvases)[i]->GetIsActiveAndEnabled())
        {
            Collector::StoreReference(&m_Canvas, (*canvases)[i]);
            break;
        }
    CanvasPool::Release(canvases);
}

void Graphic::OnEnable()
{
    CanvasBehaviour::OnEnable();
    // Searched afresh because the hierarchy may have changed while the element was disabled, and
    // the listing on the next line needs the current canvas.
    FindCanvas();
    CanvasGraphicRegistry::AddGraphicToCanvas(GetCanvas(), this);
    if (!IsAlive(s_WhiteTexture))
        Collector::StoreReference(&s_WhiteTexture, TE::Texture2D::GetWhiteTexture());
    MarkAllDirty();
}

void Graphic::OnDisable()
{
    CanvasGraphicRegistry::RemoveGraphicFromCanvas(GetCanvas(), this);
    CanvasRebuildRegistry::UnregisterFromRebuild(this);
    // The renderer keeps its last mesh until told otherwise, so it is cleared to make the disabled
    // element disappear.
    if (TE::CanvasRenderer* renderer = GetCanvasRenderer(); renderer != nullptr)
        renderer->Clear();
    // Goes to the rebuilder directly because MarkLayoutDirty does nothing for an inactive element,
    // yet the surrounding layout must close the gap.
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
    CanvasBehaviour::OnDisable();
}

void Graphic::OnDestroy()
{
    // Only this graphic's own mesh is destroyed. The worker mesh is shared and must outlive it.
    if (IsAlive(m_CachedMesh))
        TE::Object::Destroy(m_CachedMesh);
    Collector::StoreReference(&m_CachedMesh, static_cast<TE::Mesh*>(nullptr));
    CanvasBehaviour::OnDestroy();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!GetGameObject()->GetActiveInHierarchy())
        return;
    // During a layout pass the size change is itself a result of layout, so asking for layout
    // again would repeat the work. The vertices depend on the size and are marked either way.
    const bool layoutRunning = CanvasRebuildRegistry::LayoutPassRunning();
    MarkVerticesDirty();
    if (!layoutRunning)
        MarkLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Runs while the old parent is still in place. After the move, the old canvas and the old
    // layout root could no longer be reached from here.
    CanvasGraphicRegistry::RemoveGraphicFromCanvas(GetCanvas(), this);
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
}

void Graphic::OnTransformParentChanged()
{
    CanvasBehaviour::OnTransformParentChanged();
    // Dropped even when inactive, so a later GetCanvas searches under the new parent instead of
    // returning the old canvas.
    Collector::StoreReference(&m_Canvas, static_cast<TE::Canvas*>(nullptr));
    if (!IsActive())
        return;
    FindCanvas();
    CanvasGraphicRegistry::AddGraphicToCanvas(GetCanvas(), this);
    MarkAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // Kept because the search overwrites the cache, and the graphic has to be removed from the
    // list of the canvas it was on.
    TE::Canvas* previous = m_Canvas;
    Collector::StoreReference(&m_Canvas, static_cast<TE::Canvas*>(nullptr));
    if (!IsActive())
        return;
    FindCanvas();
    // With the same canvas found again, the existing listing stays valid and nothing needs to
    // move.
    if (TE::Object::op_Equality(previous, m_Canvas))
        return;
    CanvasGraphicRegistry::RemoveGraphicFromCanvas(previous, this);
    if (IsActive())
        CanvasGraphicRegistry::AddGraphicToCanvas(GetCanvas(), this);
}

int32_t Graphic::GetDepth()
{
    return RequireCanvasRenderer()->GetAbsoluteDepth();
}

TE::RectTransform* Graphic::GetRectTransform()
{
    // A found component is cached for good, while a missing one is searched for again on each
    // call.
    if (m_RectTransform == nullptr)
        Collector::StoreReference(&m_RectTransform, GetComponent<TE::RectTransform>());
    return m_RectTransform;
}

TE::Canvas* Graphic::GetCanvas()
{
    // Unlike the component getters, this tests liveness, since a canvas higher up can be destroyed
    // while this graphic lives on.
    if (!IsAlive(m_Canvas))
        FindCanvas();
    return m_Canvas;
}

TE::CanvasRenderer* Graphic::GetCanvasRenderer()
{
    if (m_CanvasRenderer == nullptr)
        Collector::StoreReference(&m_CanvasRenderer, GetComponent<TE::CanvasRenderer>());
    return m_CanvasRenderer;
}

TE::CanvasRenderer* Graphic::RequireCanvasRenderer()
{
    return Required(GetCanvasRenderer());
}

TE::Rect Graphic::GetSnappedRect()
{
    TE::Canvas* canvas = GetCanvas();
    // A pixel-perfect canvas gets the adjusted rect; only the plain path below insists on a rect
    // transform itself.
    if (SnapsToPixels(canvas))
        return TE::RectTransformUtility::PixelAdjustRect(GetRectTransform(), canvas);
    return Required(GetRectTransform())->GetRect();
}

TE::Vector2 Graphic::SnapPointToPixels(TE::Vector2 point)
{
    TE::Canvas* canvas = GetCanvas();
    if (SnapsToPixels(canvas))
        return TE::RectTransformUtility::PixelAdjustPoint(point, GetTransform(), canvas);
    return point;
}

void Graphic::Combine(Callback*& list, Callback* action)
{
    // Combining returns the new listener list, so the field is passed by reference and rewritten
    // with the result.
    Collector::StoreReference(&list, static_cast<Callback*>(Tarnix::MulticastDelegate::Combine(list, action)));
}

void Graphic::Remove(Callback*& list, Callback* action)
{
    Collector::StoreReference(&list, static_cast<Callback*>(Tarnix::MulticastDelegate::Remove(list, action)));
}

void Graphic::AddLayoutDirtyListener(Callback* action) { Combine(m_OnDirtyLayoutCallback, action); }
void Graphic::RemoveLayoutDirtyListener(Callback* action) { Remove(m_OnDirtyLayoutCallback, action); }
void Graphic::AddVerticesDirtyListener(Callback* action) { Combine(m_OnDirtyVertsCallback, action); }
void Graphic::RemoveVerticesDirtyListener(Callback* action) { Remove(m_OnDirtyVertsCallback, action); }
void Graphic::AddMaterialDirtyListener(Callback* action) { Combine(m_OnDirtyMaterialCallback, action); }
void Graphic::RemoveMaterialDirtyListener(Callback* action) { Remove(m_OnDirtyMaterialCallback, action); }

VertexHelper* Graphic::SharedVertexHelper()
{
    // Made on first use and then kept; vertex data left in it belongs to whoever used it last.
    if (s_VertexHelper == nullptr)
        Collector::StoreReference(&s_VertexHelper, VertexHelper::New());
    return s_VertexHelper;
}

TE::Mesh* Graphic::WorkerMesh()
{
    if (!IsAlive(s_Mesh))
    {
        TE::Mesh* mesh = TE::Mesh::New();
        mesh->SetName(Tarnix::String::New(kWorkerMeshName));
        mesh->SetHideFlags(TE::HideFlags::HideAndDontSave);
        // Stored last, so s_Mesh refers to the new mesh only once its name and flags are set.
        Collector::StoreReference(&s_Mesh, mesh);
    }
    return s_Mesh;
}

// Describes the class to the runtime. The strings are the names under which members are found, so
// they must stay as they are even if a C++ name changes.
void RegisterGraphic(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using G = Graphic;
    using RH::Member;
    // Public virtual methods, their accessors and the engine messages get separate flag sets.
    // Family is the runtime's term for protected, so messages can be overridden by derived classes
    // but not called from outside.
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kVirtualAccessor = kVirtual | MethodAttributes::SpecialName;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // The chain order matters: a MemberAttribute belongs to the field or method just before it.
    // Fields are listed in the order the class declares them, and overloaded methods are picked by
    // signature through Member.
    ClassBuilder<G>(image, kNamespace, "Graphic", TypeAttributes::Public | TypeAttributes::Abstract)
        .Interface<ICanvasRebuildElement>()
        .Field("m_Material", &G::m_Material, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerMaterial); })
        .Field("m_Color", &G::m_Color, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SkipLayoutUpdate", &G::m_SkipLayoutUpdate, FieldAttributes::Family)
        .Field("m_SkipMaterialUpdate", &G::m_SkipMaterialUpdate, FieldAttributes::Family)
        .Field("m_RaycastTarget", &G::m_RaycastTarget, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_RectTransform", &G::m_RectTransform, FieldAttributes::Private)
        .Field("m_CanvasRenderer", &G::m_CanvasRenderer, FieldAttributes::Private)
        .Field("m_Canvas", &G::m_Canvas, FieldAttributes::Private)
        .Field("m_VertsDirty", &G::m_VertsDirty, FieldAttributes::Private)
        .Field("m_MaterialDirty", &G::m_MaterialDirty, FieldAttributes::Private)
        .Field("m_OnDirtyLayoutCallback", &G::m_OnDirtyLayoutCallback, FieldAttributes::Family)
        .Field("m_OnDirtyVertsCallback", &G::m_OnDirtyVertsCallback, FieldAttributes::Family)
        .Field("m_OnDirtyMaterialCallback", &G::m_OnDirtyMaterialCallback, FieldAttributes::Family)
        .Field("m_CachedMesh", &G::m_CachedMesh, FieldAttributes::Family)
        .Field("m_ColorTweenRunner", &G::m_ColorTweenRunner, FieldAttributes::Private)
        .Field("useLegacyMeshGeneration", &G::useLegacyMeshGeneration, FieldAttributes::Family)
        .Constructor<&G::Ctor>()
        .Method("get_color", &G::GetColor, kVirtualAccessor)
        .Method("set_color", &G::SetColor, kVirtualAccessor)
        .Method("get_raycastTarget", &G::GetRaycastTarget, kVirtualAccessor)
        .Method("set_raycastTarget", &G::SetRaycastTarget, kVirtualAccessor)
        .Method("MarkAllDirty", &G::MarkAllDirty, kVirtual)
        .Method("MarkLayoutDirty", &G::MarkLayoutDirty, kVirtual)
        .Method("MarkVerticesDirty", &G::MarkVerticesDirty, kVirtual)
        .Method("MarkMaterialDirty", &G::MarkMaterialDirty, kVirtual)
        .Method("get_defaultMaterial", &G::GetDefaultMaterial, kVirtualAccessor)
        .Method("get_material", &G::GetMaterial, kVirtualAccessor)
        .Method("set_material", &G::SetMaterial, kVirtualAccessor)
        .Method("get_materialForRendering", &G::GetMaterialForRendering, kVirtualAccessor)
        .Method("get_mainTexture", &G::GetMainTexture, kVirtualAccessor)
        .Method("CullingChanged", &G::CullingChanged, kVirtual)
        .Method("Rebuild", &G::Rebuild, kVirtual)
        .Method("OnLayoutComplete", &G::OnLayoutComplete, kVirtual)
        .Method("OnGraphicUpdateComplete", &G::OnGraphicUpdateComplete, kVirtual)
        .Method("ApplyMaterial", &G::ApplyMaterial, kMessage)
        .Method("RebuildGeometry", &G::RebuildGeometry, kMessage)
        .Method("OnFillVBO", &G::OnFillVBO, kMessage)
        .MemberAttribute([] { return ObsoleteAttribute::New(kFillVBOObsolete); })
        .Method("OnPopulateMesh", Member<G, void(TE::Mesh*)>(&G::OnPopulateMesh), kMessage)
        .MemberAttribute([] { return ObsoleteAttribute::New(kPopulateMeshObsolete); })
        .Method("OnPopulateMesh", Member<G, void(VertexHelper*)>(&G::OnPopulateMesh), kMessage)
        .Method("SnapToNativeSize", &G::SnapToNativeSize, kVirtual)
        .Method("Raycast", &G::Raycast, kVirtual)
        .Method("FadeColor", Member<G, void(TE::Color, float, bool, bool)>(&G::FadeColor), kVirtual)
        .Method("FadeColor", Member<G, void(TE::Color, float, bool, bool, bool)>(&G::FadeColor), kVirtual)
        .Method("FadeAlpha", &G::FadeAlpha, kVirtual)
        .Method("OnEnable", &G::OnEnable, kMessage)
        .Method("OnDisable", &G::OnDisable, kMessage)
        .Method("OnDestroy", &G::OnDestroy, kMessage)
        .Method("OnRectTransformDimensionsChange", &G::OnRectTransformDimensionsChange, kMessage)
        .Method("OnBeforeTransformParentChanged", &G::OnBeforeTransformParentChanged, kMessage)
        .Method("OnTransformParentChanged", &G::OnTransformParentChanged, kMessage)
        .Method("OnDidApplyAnimationProperties", &G::OnDidApplyAnimationProperties, kMessage)
        .Method("OnCanvasHierarchyChanged", &G::OnCanvasHierarchyChanged, kMessage)
        .Method("get_depth", &G::GetDepth, RH::kAccessor)
        .Method("get_rectTransform", &G::GetRectTransform, RH::kAccessor)
        .Method("get_canvas", &G::GetCanvas, RH::kAccessor)
        .Method("get_canvasRenderer", &G::GetCanvasRenderer, RH::kAccessor)
        .Method("GetSnappedRect", &G::GetSnappedRect)
        .Method("SnapPointToPixels", &G::SnapPointToPixels)
        .Method("AddLayoutDirtyListener", &G::AddLayoutDirtyListener)
        .Method("RemoveLayoutDirtyListener", &G::RemoveLayoutDirtyListener)
        .Method("AddVerticesDirtyListener", &G::AddVerticesDirtyListener)
        .Method("RemoveVerticesDirtyListener", &G::RemoveVerticesDirtyListener)
        .Method("AddMaterialDirtyListener", &G::AddMaterialDirtyListener)
        .Method("RemoveMaterialDirtyListener", &G::RemoveMaterialDirtyListener)
        .Method("get_defaultGraphicMaterial", &G::DefaultUIMaterial, RH::kAccessor)
        .Method("get_sharedVertexHelper", &G::SharedVertexHelper, RH::kAccessor)
        .Method("get_workerMesh", &G::WorkerMesh, RH::kAccessor);
}
} // namespace CanvasUI
