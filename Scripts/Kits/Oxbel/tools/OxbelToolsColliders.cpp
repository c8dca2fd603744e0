// OxbelTools' widget colliders: a trigger box of the kind the layer's event camera tests (2-D
// boxes under the 2-D raycast modes, 3-D ones through the physics seam otherwise), fitted to the
// widget's drawn part or, without a widget, to the widgets below it.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
namespace TE = TrelmEngine;

namespace
{
// Fits trigger boxes to widgets and adds such a box where an object has none. AddWidgetCollider
// refits a box that is already there, leaves an object with another 3-D collider alone, and
// otherwise picks the box kind by the raycast mode of the layer's event camera. The
// UpdateWidgetCollider overloads turn a widget, or the widgets below an object, into a Fit and
// hand it to Write3D or Write2D. The 3-D side runs through the function table of GetPhysicsCalls,
// whose entries are null without 3-D physics, so it is tested before use.
struct Fit
{
    // In the local space of the object that carries the box.
    TE::Vector3 center;
    TE::Vector3 size;
};

// Compares exactly: any other region, even one a hair off, is fitted by its drawing dimensions.
bool FullDrawRegion(UIWidget* widget)
{
    const TE::Vector4 r = widget->GetDrawRegion();
    return r.x == 0.0f && r.y == 0.0f && r.z == 1.0f && r.w == 1.0f;
}

// The whole rectangle (its corners, all three axes) or the drawn part (zero depth).
Fit FitToWidget(UIWidget* widget)
{
    if (FullDrawRegion(widget))
    {
        Tarnix::ArrayOf<TE::Vector3>* corners = widget->GetLocalCorners();
        // Corners 0 and 2 are opposite, so their midpoint is the center and their difference the
        // size.
        const TE::Vector3 a = corners->Data()[0], b = corners->Data()[2];
        return {TE::Vector3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}, b - a};
    }
    const TE::Vector4 d = widget->GetDrawingDimensions();
    // The four values are left, bottom, right and top: (10, 0, 30, 40) gives center (20, 20) and
    // size (20, 40).
    return {TE::Vector3{(d.x + d.z) * 0.5f, (d.y + d.w) * 0.5f, 0.0f}, TE::Vector3{d.z - d.x, d.w - d.y, 0.0f}};
}

// The widgets below the object, in its own space, at zero depth.
Fit FitToWidgetsBelow(TE::GameObject* gameObject, bool considerInactive)
{
    TE::Transform* transform = gameObject->GetTransform();
    const TE::Bounds b = OxbelMath::CalculateRelativeWidgetBounds(transform, transform, considerInactive, true);
    const TE::Vector3 size = b.GetSize();
    // Only the size loses its z; the center keeps the depth at which the widgets lie.
    return {b.GetCenter(), TE::Vector3{size.x, size.y, 0.0f}};
}

// Turns a component that is not live into nullptr, so that callers can use a plain null test.
UIWidget* WidgetOn(TE::GameObject* gameObject)
{
    UIWidget* widget = gameObject->GetComponent<UIWidget>();
    return IsLive(widget) ? widget : nullptr;
}

// Callers must have made sure that the physics table is filled, since its entries are called here
// untested. If either value differs, both are written.
void Write3D(TE::Component* box, const Fit& fit, bool onlyWhenChanged)
{
    const PhysicsCalls& calls = GetPhysicsCalls();
    if (onlyWhenChanged && calls.boxCenter(box) == fit.center && calls.boxSize(box) == fit.size)
        return;
    calls.setBoxCenter(box, fit.center);
    calls.setBoxSize(box, fit.size);
}

// The z of center and size is dropped, because a 2-D box has neither.
void Write2D(TE::BoxCollider2D* box, const Fit& fit, bool onlyWhenChanged)
{
    const TE::Vector2 offset{fit.center.x, fit.center.y}, size{fit.size.x, fit.size.y};
    if (onlyWhenChanged && box->GetOffset() == offset && box->GetSize() == size)
        return;
    box->SetOffset(offset);
    box->SetSize(size);
}

TE::BoxCollider2D* Box2DOn(TE::GameObject* gameObject)
{
    auto* box = gameObject->GetComponent<TE::BoxCollider2D>();
    return IsLive(box) ? box : nullptr;
}
} // namespace

void OxbelTools::AddWidgetCollider(TE::GameObject* gameObject, bool considerInactive)
{
    if (!IsLive(gameObject))
        return;
    // A box already there is only refitted; its trigger state and the widget's
    // autoResizeBoxCollider stay as they were.
    if (TE::Component* box = BoxColliderOf(gameObject))
    {
        UpdateWidgetCollider(box, considerInactive);
        return;
    }
    // Boxes were dealt with above, so a collider found here has another shape, and no box is put
    // beside it.
    if (GetPhysicsCalls().colliderOf != nullptr && GetPhysicsCalls().colliderOf(gameObject) != nullptr)
        return;
    if (TE::BoxCollider2D* box = Box2DOn(gameObject))
    {
        UpdateWidgetCollider(box, considerInactive);
        return;
    }
    // Stays -1 when no event camera reports a mode; that matches neither 2-D mode and so leads to
    // the 3-D box.
    int32_t mode = -1;
    EventCameraForLayer(gameObject->GetLayer(), &mode);
    if (mode == int32_t(RaycastMode::World2D) || mode == int32_t(RaycastMode::UI2D))
    {
        auto* box = gameObject->AddComponent<TE::BoxCollider2D>();
        if (!IsLive(box))
            return;
        box->SetIsTrigger(true);
        // From here on the widget refits the box itself when its size or drawn part changes.
        if (UIWidget* widget = WidgetOn(gameObject))
            widget->autoResizeBoxCollider = true;
        // Adding woke the collider, which may call out.
        if (IsLive(box))
            UpdateWidgetCollider(box, considerInactive);
        return;
    }
    TE::Component* box = AddTriggerBox(gameObject);
    if (box == nullptr)
    {
        // Without 3-D physics nothing can be hit by a 3-D ray: say so rather than leave the
        // widget deaf without a word.
        TE::Debug::LogWarning(Tarnix::String::New(Texts::kNo3DColliders), gameObject);
        return;
    }
    if (UIWidget* widget = WidgetOn(gameObject))
        widget->autoResizeBoxCollider = true;
    UpdateWidgetCollider(box, considerInactive);
}

// A 3-D box goes before a 2-D one, and an object with neither is left without.
void OxbelTools::UpdateWidgetCollider(TE::GameObject* gameObject, bool considerInactive)
{
    if (!IsLive(gameObject))
        return;
    if (TE::Component* box = BoxColliderOf(gameObject))
        UpdateWidgetCollider(box, considerInactive);
    else if (TE::BoxCollider2D* box2D = Box2DOn(gameObject))
        UpdateWidgetCollider(box2D, considerInactive);
}

void OxbelTools::UpdateWidgetCollider(TE::Component* box3D, bool considerInactive)
{
    if (!IsLive(box3D) || GetPhysicsCalls().setBoxCenter == nullptr)
        return;
    TE::GameObject* gameObject = box3D->GetGameObject();
    UIWidget* widget = WidgetOn(gameObject);
    // Writes even when nothing changed, unlike the overloads that are given the widget.
    Write3D(box3D, widget != nullptr ? FitToWidget(widget) : FitToWidgetsBelow(gameObject, considerInactive), false);
}

void OxbelTools::UpdateWidgetCollider(TE::BoxCollider2D* box, bool considerInactive)
{
    if (!IsLive(box))
        return;
    TE::GameObject* gameObject = box->GetGameObject();
    // With a widget an unchanged box is not written again; a fit to the widgets below is written
    // each time.
    if (UIWidget* widget = WidgetOn(gameObject))
        Write2D(box, FitToWidget(widget), true);
    else
        Write2D(box, FitToWidgetsBelow(gameObject, considerInactive), false);
}

void OxbelTools::UpdateWidgetCollider(UIWidget* widget)
{
    if (!IsLive(widget))
        return;
    if (TE::Component* box = BoxColliderOf(widget->GetGameObject()))
        UpdateWidgetCollider(widget, box);
    else if (TE::BoxCollider2D* box2D = Box2DOn(widget->GetGameObject()))
        UpdateWidgetCollider(widget, box2D);
}

// The fit is in the widget's local space and the box's owner is not compared, so both must sit on
// the same object.
void OxbelTools::UpdateWidgetCollider(UIWidget* widget, TE::Component* box3D)
{
    if (!IsLive(widget) || !IsLive(box3D) || GetPhysicsCalls().setBoxCenter == nullptr)
        return;
    Write3D(box3D, FitToWidget(widget), true);
}

// Needs no look at the physics table, since the 2-D box is a component called directly.
void OxbelTools::UpdateWidgetCollider(UIWidget* widget, TE::BoxCollider2D* box)
{
    if (!IsLive(widget) || !IsLive(box))
        return;
    Write2D(box, FitToWidget(widget), true);
}
} // namespace Oxbel
