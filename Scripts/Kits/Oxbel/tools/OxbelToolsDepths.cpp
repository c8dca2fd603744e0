// OxbelTools' depths and interface roots: the depth hit tests order by, the next free depth,
// moving to the front or back and renumbering, widgets made in code, and the root, camera and
// panel a new UI draws in.
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <algorithm>
#include <climits>

namespace Oxbel
{
// Computes and rewrites the depths of widgets and panels, and finds or builds the root, camera and
// panel for a UI. BringForward and PushBack shift depths through AdjustDepth, whose result tells
// them which kind to renumber, and Renumber then closes the gaps. AddWidget takes its depth from
// CalculateNextDepth when none is given, and AddSprite builds on AddWidget. CreateUI searches the
// shared lists UIRoot::activeRoots and UIPanel::panels before it makes anything, so its result
// depends on what is already in the scene.
int32_t OxbelTools::CalculateRaycastDepth(TrelmEngine::GameObject* gameObject)
{
    if (!IsLive(gameObject))
        return 0;
    // The object's own widget decides alone, enabled or not, and nothing below it is looked at.
    if (auto* own = gameObject->GetComponent<UIWidget>(); IsLive(own))
        return own->GetRaycastDepth();
    Tarnix::ArrayOf<UIWidget*>* widgets = gameObject->GetTransform()->GetComponentsInChildren<UIWidget>(false);
    if (widgets == nullptr || widgets->GetLength() == 0)
        return 0;
    // The smallest raycast depth of the enabled widgets wins. If all of them are disabled, this
    // starting value is the result, unlike the 0 for an object with no widgets.
    int32_t depth = INT_MAX;
    for (int32_t i = 0; i < widgets->GetLength(); ++i)
    {
        UIWidget* widget = (*widgets)[i];
        if (IsLive(widget) && widget->GetEnabled())
        {
            const int32_t at = widget->GetRaycastDepth();
            if (at < depth)
                depth = at;
        }
    }
    return depth;
}

namespace
{
// The widgets on the object and its active descendants.
Tarnix::ArrayOf<UIWidget*>* WidgetsBelow(TrelmEngine::GameObject* gameObject)
{
    return gameObject->GetTransform()->GetComponentsInChildren<UIWidget>(false);
}

// 3-D colliders are asked for through ColliderOf, 2-D ones as components; either kind counts.
bool HasCollider(TrelmEngine::GameObject* gameObject)
{
    return IsLive(ColliderOf(gameObject)) || IsLive(gameObject->GetComponent<TrelmEngine::Collider2D>());
}

// Equal neighbours in sorted order share one number; the numbers run 0, 1, 2 ...
template<class T, class Compare>
void Renumber(Tarnix::ArrayOf<T*>* items, Compare compare)
{
    // Must come before the first item is read below.
    if (items == nullptr || items->GetLength() == 0)
        return;
    T** data = items->Data();
    // Sorts the caller's array in place. Being stable, it keeps items that compare equal in their
    // former order, so repeated calls do not shuffle them.
    std::stable_sort(data, data + items->GetLength(), [&](T* a, T* b) { return compare(a, b) < 0; });
    int32_t counter = 0;
    // The old depth shared by the current run of neighbours.
    int32_t run = data[0]->GetDepth();
    for (int32_t i = 0; i < items->GetLength(); ++i)
    {
        T* item = data[i];
        if (!IsLive(item))
            continue;
        // Compares the old depth, so this has to happen before SetDepth overwrites it. Depths 5,
        // 5, 9, 12 become 0, 0, 1, 2.
        if (item->GetDepth() != run)
        {
            ++counter;
            run = item->GetDepth();
        }
        item->SetDepth(counter);
    }
}
} // namespace

int32_t OxbelTools::CalculateNextDepth(TrelmEngine::GameObject* gameObject)
{
    return CalculateNextDepth(gameObject, false);
}

// One more than the largest depth on the object and its active descendants. The search starts at
// -1, so the result is 0 without widgets and also when all depths are negative.
int32_t OxbelTools::CalculateNextDepth(TrelmEngine::GameObject* gameObject, bool ignoreChildrenWithColliders)
{
    if (!IsLive(gameObject))
        return 0;
    Tarnix::ArrayOf<UIWidget*>* widgets = WidgetsBelow(gameObject);
    int32_t depth = -1;
    for (int32_t i = 0; widgets != nullptr && i < widgets->GetLength(); ++i)
    {
        UIWidget* widget = (*widgets)[i];
        if (!IsLive(widget))
            continue;
        TrelmEngine::GameObject* owner = widget->GetGameObject();
        // The object's own widget counts even if it has a collider; only those below can be left
        // out.
        if (ignoreChildrenWithColliders && owner != gameObject && HasCollider(owner))
            continue;
        depth = std::max(depth, widget->GetDepth());
    }
    // Held to the int range: one more than the largest int stays the largest.
    return depth == INT_MAX ? INT_MAX : depth + 1;
}

// The result tells what was moved: 1 for panels, 2 for widgets, 0 for nothing because the object
// is not live or has no panel above it.
int32_t OxbelTools::AdjustDepth(TrelmEngine::GameObject* gameObject, int32_t adjustment)
{
    if (!IsLive(gameObject))
        return 0;
    auto shifted = [adjustment](int32_t depth) {
        // Added in 64 bits and then clamped, so a depth near either end of the int range stops
        // there instead of overflowing.
        const int64_t value = int64_t(depth) + adjustment;
        return int32_t(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
    };
    // An object with a panel moves as panels: its own and those below it, inactive ones included.
    // Their widgets keep their depths, and the widget branch is not reached.
    if (IsLive(gameObject->GetComponent<UIPanel>()))
    {
        Tarnix::ArrayOf<UIPanel*>* panels = gameObject->GetTransform()->GetComponentsInChildren<UIPanel>(true);
        for (int32_t i = 0; panels != nullptr && i < panels->GetLength(); ++i)
            if (UIPanel* panel = (*panels)[i]; IsLive(panel))
                panel->SetDepth(shifted(panel->GetDepth()));
        return 1;
    }
    UIPanel* panel = FindInParents<UIPanel>(gameObject->GetTransform());
    if (!IsLive(panel))
        return 0;
    Tarnix::ArrayOf<UIWidget*>* widgets = gameObject->GetTransform()->GetComponentsInChildren<UIWidget>(true);
    // Widgets below that belong to another panel are left alone, since their depths are ordered
    // within that panel.
    for (int32_t i = 0; widgets != nullptr && i < widgets->GetLength(); ++i)
        if (UIWidget* widget = (*widgets)[i]; IsLive(widget) && widget->panel == panel)
            widget->SetDepth(shifted(widget->GetDepth()));
    return 2;
}

void OxbelTools::BringForward(TrelmEngine::GameObject* gameObject)
{
    // The shift lifts the object past the others as long as their depths span less than 1000,
    // which holds after an earlier renumbering of fewer than a thousand distinct depths. The
    // numbering afterwards brings the large values down again.
    const int32_t moved = AdjustDepth(gameObject, 1000);
    if (moved == 1)
        NormalizePanelDepths();
    else if (moved == 2)
        NormalizeWidgetDepths();
}

void OxbelTools::PushBack(TrelmEngine::GameObject* gameObject)
{
    // A widget at depth 2 goes to -998, sorts first and is numbered 0, so the negative depth does
    // not last.
    const int32_t moved = AdjustDepth(gameObject, -1000);
    if (moved == 1)
        NormalizePanelDepths();
    else if (moved == 2)
        NormalizeWidgetDepths();
}

void OxbelTools::NormalizeDepths()
{
    NormalizeWidgetDepths();
    NormalizePanelDepths();
}

// Takes in the widgets of all panels together, so one run of numbers is shared between them.
void OxbelTools::NormalizeWidgetDepths()
{
    NormalizeWidgetDepths(FindActive<UIWidget>());
}

// Numbers only this object's widgets, from 0 up, without regard to depths used elsewhere.
void OxbelTools::NormalizeWidgetDepths(TrelmEngine::GameObject* gameObject)
{
    if (IsLive(gameObject))
        NormalizeWidgetDepths(WidgetsBelow(gameObject));
}

void OxbelTools::NormalizeWidgetDepths(Tarnix::ArrayOf<UIWidget*>* widgets)
{
    // The material settles the order among equal depths but does not split them: such widgets
    // still get the same number.
    Renumber(widgets, &UIWidget::CompareByDepthThenMaterial);
}

void OxbelTools::NormalizePanelDepths()
{
    Renumber(FindActive<UIPanel>(), &UIPanel::CompareByDepth);
}

// klass must be UIWidget or a class derived from it, as the cast below does not check. Returns
// nullptr when the parent or the new child is not live.
UIWidget* OxbelTools::AddWidget(TrelmEngine::GameObject* gameObject, Tarnix::Class* klass, int32_t depth)
{
    if (!IsLive(gameObject))
        return nullptr;
    // INT_MAX asks for the next free depth. It is worked out before the child exists, so the new
    // widget does not count itself.
    if (depth == INT_MAX)
        depth = CalculateNextDepth(gameObject);
    auto* widget = static_cast<UIWidget*>(AddChild(gameObject, klass, false));
    if (!IsLive(widget))
        return nullptr;
    widget->SetWidth(100);
    widget->SetHeight(100);
    widget->SetDepth(depth);
    return widget;
}

UISprite* OxbelTools::AddSprite(TrelmEngine::GameObject* gameObject, TrelmEngine::Object* atlas, Tarnix::String* spriteName, int32_t depth)
{
    auto* sprite = static_cast<UISprite*>(AddWidget(gameObject, UISprite::StaticClass(), depth));
    // AddWidget gives either a live widget or nullptr, so the plain test is enough.
    if (sprite == nullptr)
        return nullptr;
    const AtlasRef ref = AtlasRef::Of(atlas);
    UISpriteData* data = ref ? ref.GetSprite(spriteName) : nullptr;
    // Type 1 is for sprite data with a border. No usable atlas, or an atlas without that name,
    // gives type 0.
    sprite->SetType(data != nullptr && data->GetHasBorder() ? 1 : 0);
    // Without a usable atlas the sprite is still returned, with neither atlas nor name set.
    if (ref)
    {
        sprite->SetAtlas(atlas);
        sprite->SetSpriteName(spriteName);
    }
    return sprite;
}

UIPanel* OxbelTools::CreateUI(bool advanced3D)
{
    return CreateUI(nullptr, advanced3D, -1);
}

UIPanel* OxbelTools::CreateUI(bool advanced3D, int32_t layer)
{
    return CreateUI(nullptr, advanced3D, layer);
}

// Looks for a root above the transform, then for an active root on the layer, then for a panel on
// the layer, and builds a new root only if all three fail or the root found is of the other kind.
// A given transform is then brought under the panel by its top-most ancestor.
UIPanel* OxbelTools::CreateUI(TrelmEngine::Transform* transform, bool advanced3D, int32_t layer)
{
    namespace TE = TrelmEngine;
    // From here on a plain null test tells whether there is a hierarchy to place.
    if (!IsLive(transform))
        transform = nullptr;
    // The default layer is the one new roots take, so that the next call finds this call's root.
    if (layer == -1)
        layer = TE::LayerMask::NameToLayer(Tarnix::String::New(EventTexts::kUILayer));
    if (layer == -1)
        layer = TE::LayerMask::NameToLayer(Tarnix::String::New(EventTexts::kFallbackLayer));
    UIRoot* root = transform != nullptr ? FindInParents<UIRoot>(transform) : nullptr;
    // The static list read below exists only once the class has been initialized.
    UIRoot::StaticClass()->EnsureInitialized();
    if (!IsLive(root) && layer != -1)
        for (int32_t i = 0; i < UIRoot::activeRoots->size; ++i)
            if (UIRoot* candidate = ItemOf<UIRoot>(UIRoot::activeRoots, i); IsLive(candidate) && candidate->GetGameObject()->GetLayer() == layer)
            {
                root = candidate;
                break;
            }
    if (!IsLive(root))
    {
        UIPanel::StaticClass()->EnsureInitialized();
        for (int32_t i = 0; i < UIPanel::panels->size; ++i)
        {
            UIPanel* panel = ItemOf<UIPanel>(UIPanel::panels, i);
            if (!IsLive(panel))
                continue;
            TE::GameObject* go = panel->GetGameObject();
            // A panel on the layer serves even without a root: the transform goes straight under
            // it and no root or camera is made. Objects with hide flags are passed over.
            if (int32_t(go->GetHideFlags()) == 0 && go->GetLayer() == layer)
            {
                if (transform != nullptr)
                {
                    transform->SetParent(panel->GetTransform(), true);
                    transform->SetLocalScale(TE::Vector3{1, 1, 1});
                }
                return panel;
            }
        }
    }
    if (IsLive(root))
    {
        auto* eventCamera = root->GetGameObject()->GetTransform()->GetComponentInChildren<UICamera>();
        TE::Camera* camera = IsLive(eventCamera) ? eventCamera->GetComponent<TE::Camera>() : nullptr;
        // True when the kinds differ: an orthographic camera for a 3-D request, or a perspective
        // one for a 2-D request. A root without an event camera is kept as it is.
        if (IsLive(camera) && camera->GetOrthographic() == advanced3D)
        {
            // The hierarchy is dropped along with the root, so the new UI is made beside it and
            // the transform is not moved.
            transform = nullptr;
            root = nullptr;
        }
    }
    if (!IsLive(root))
    {
        auto* go = TE::GameObject::New(Tarnix::String::New(advanced3D ? EventTexts::kRoot3DName : EventTexts::kRoot2DName));
        root = go->AddComponent<UIRoot>();
        // A layer that is still -1, because neither name was known, leaves the object on the layer
        // it was created with.
        if (layer >= 0 && layer < 32)
            go->SetLayer(layer);
        // The scaling mode has to be set before ApplyScale uses it.
        root->scaling = advanced3D ? int32_t(UIRoot::Scaling::DesignSize) : int32_t(UIRoot::Scaling::ScreenHeight);
        root->ApplyScale(true);
    }
    TE::GameObject* rootObject = root->GetGameObject();
    UIPanel* panel = rootObject->GetTransform()->GetComponentInChildren<UIPanel>();
    // A root that already holds a panel skips all of the camera setup.
    if (!IsLive(panel))
    {
        const int32_t mask = 1 << (rootObject->GetLayer() & 31);
        bool othersClear = false;
        // One below zero, so that the new camera gets depth 0 when there is no other and otherwise
        // one more than the highest.
        float depth = -1.0f;
        const int32_t count = TE::Camera::GetAllCamerasCount();
        auto* cameras = Tarnix::ArrayOf<TE::Camera*>::New(count);
        TE::Camera::GetAllCameras(cameras);
        for (int32_t i = 0; i < count; ++i)
        {
            TE::Camera* camera = (*cameras)[i];
            if (!IsLive(camera))
                continue;
            const TE::CameraClearFlags flags = camera->GetClearFlags();
            // Remembers whether a camera already clears the screen; the new one then takes flags 3
            // instead of 2.
            othersClear = othersClear || flags == TE::CameraClearFlags(2) || flags == TE::CameraClearFlags(1);
            depth = std::max(depth, camera->GetDepth());
            // Takes the UI layer away from the existing cameras, so that they do not draw the UI a
            // second time.
            camera->SetCullingMask(camera->GetCullingMask() & ~mask);
        }
        auto* camera = AddChild<TE::Camera>(rootObject, false);
        camera->GetGameObject()->SetLayer(rootObject->GetLayer());
        camera->GetGameObject()->AddComponent<UICamera>();
        camera->SetClearFlags(othersClear ? TE::CameraClearFlags(3) : TE::CameraClearFlags(2));
        camera->SetBackgroundColor(TE::Color{0.5f, 0.5f, 0.5f, 1.0f});
        camera->SetCullingMask(mask);
        camera->SetDepth(depth + 1.0f);
        if (advanced3D)
        {
            camera->SetNearClipPlane(0.1f);
            camera->SetFarClipPlane(4.0f);
            camera->GetTransform()->SetLocalPosition(TE::Vector3{0, 0, -700});
        }
        else
        {
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(1.0f);
            // A negative near plane puts both sides of the camera's own plane in range, so widgets
            // at its z are drawn.
            camera->SetNearClipPlane(-10.0f);
            camera->SetFarClipPlane(10.0f);
        }
        // Adds a listener only when the search finds none, so the scene does not get a second one.
        if (!IsLive(TE::Object::FindObjectOfType(TE::TypeOf<TE::AudioListener>())))
            camera->GetGameObject()->AddComponent<TE::AudioListener>();
        panel = rootObject->AddComponent<UIPanel>();
    }
    if (transform != nullptr)
    {
        TE::Transform* top = transform;
        // Climbs to the top so that the whole hierarchy moves, not just the part that was passed
        // in.
        while (IsLive(top->GetParent()))
            top = top->GetParent();
        // If the panel is already inside this hierarchy, putting the top under it would close a
        // loop of parents; the top object gets a panel of its own instead.
        if (!IsChild(top, panel->GetTransform()))
        {
            top->SetParent(panel->GetTransform(), true);
            // Scale and position are relative to the parent, so they are reset after the move. The
            // position is cleared here but kept when only a panel was found above.
            top->SetLocalScale(TE::Vector3{1, 1, 1});
            top->SetLocalPosition(TE::Vector3{0, 0, 0});
            // Starts at the panel, so everything below it takes the layer, not only the hierarchy
            // just added.
            SetChildLayer(panel->GetTransform(), panel->GetGameObject()->GetLayer());
        }
        else
            panel = top->GetGameObject()->AddComponent<UIPanel>();
    }
    return panel;
}
} // namespace Oxbel
