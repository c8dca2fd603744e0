/*
 * Makes the kit's static helpers known to the Tarnix runtime and sets up the state they share.
 * RegisterOxbelTools first creates the generic callback definition, which
 * GetWidgetCallbackDefinition hands out from then on, and then builds the class: its static
 * fields, its initializer and a table of methods under their script names. The initializer, Cctor,
 * fills the key list and makes the point array and widget dictionary, so the fields that hold
 * these are null until it has run. The shared panel and root are not made here and start as null.
 */
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <new>

namespace Oxbel
{
namespace TE = TrelmEngine;

namespace
{
// Written only by RegisterOxbelTools and null before it; registering again would replace the
// definition.
Tarnix::Class* s_WidgetCallbackDefinition = nullptr;
}

// Answers null until RegisterOxbelTools has run, so whatever builds a callback class from the
// definition has to come after it.
Tarnix::Class* GetWidgetCallbackDefinition()
{
    return s_WidgetCallbackDefinition;
}

// Bound as the class's type initializer in RegisterOxbelTools. When an allocation fails it throws
// with both shared fields still untouched, though FillKeys has already run by then.
void OxbelTools::Cctor()
{
    FillKeys();
    // Four elements serve both users of the array: four side midpoints for GetSides, four corners
    // for GetWorldCorners.
    auto* points = Tarnix::ArrayOf<TE::Vector3>::New(4);
    auto* widgets = Tarnix::Dictionary<Tarnix::String*, TE::Object*>::New();
    // Both results are checked before either is stored, so a failure can't leave one field set and
    // the other null.
    if (!points || !widgets)
        throw std::bad_alloc();
    // Stored through the collector and not by plain assignment, because the static fields refer to
    // objects that the collector manages.
    Tarnix::Collector::StoreReference(&sharedPoints, points);
    Tarnix::Collector::StoreReference(&sharedWidgets, widgets);
}

// An overloaded name is ambiguous as a plain member address, so each overload has its own entry
// with the signature spelled out through RH::Static: GetSides has four. A name with a single
// function is passed directly. A new overload in the header therefore needs its own line here, and
// an entry bound directly needs a signature once its name gains a second function.
void RegisterOxbelTools(Tarnix::Image* game)
{
    using Self = OxbelTools;
    using Points = Tarnix::ArrayOf<TE::Vector3>*;
    using GO = TE::GameObject*;
    namespace RH = TE::RegistrationHelpers;
    // The number after the backtick is the count of type parameters, as the runtime's naming of
    // generic types has it, and must agree with the 1 passed after the name.
    s_WidgetCallbackDefinition =
        Tarnix::ClassFactory::CreateGenericDefinition(game, "", "WidgetCallback`1", 1, Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed);
    // The strings are the names scripts see, and they don't follow a rename in C++: GetScreenSize
    // is bound as get_screenSize, the getter of a property. The shared fields are private to
    // scripts though public in C++. The obsolete mark comes right after IsActive, the method it is
    // meant for, so keep the two together when adding entries.
    Tarnix::ClassBuilder<Self>(game, "", "OxbelTools", RH::kStaticClass)
        .StaticField("keys", &Self::keys)
        .StaticField("sharedPoints", &Self::sharedPoints, RH::kPrivateStatic)
        .StaticField("sharedWidgets", &Self::sharedWidgets, RH::kPrivateStatic)
        .StaticField("sharedPanel", &Self::sharedPanel, RH::kPrivateStatic)
        .StaticField("sharedRoot", &Self::sharedRoot, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Method("GetKeyCaption", &Self::GetKeyCaption)
        .Method("KeyCodeFromCaption", &Self::KeyCodeFromCaption)
        .Method("get_screenSize", &Self::GetScreenSize, RH::kAccessor)
        .Method("GetSides", RH::Static<Points(TE::Camera*)>(&Self::GetSides))
        .Method("GetSides", RH::Static<Points(TE::Camera*, float)>(&Self::GetSides))
        .Method("GetSides", RH::Static<Points(TE::Camera*, TE::Transform*)>(&Self::GetSides))
        .Method("GetSides", RH::Static<Points(TE::Camera*, float, TE::Transform*)>(&Self::GetSides))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*)>(&Self::GetWorldCorners))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*, float)>(&Self::GetWorldCorners))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*, TE::Transform*)>(&Self::GetWorldCorners))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*, float, TE::Transform*)>(&Self::GetWorldCorners))
        .Method("RoundVector", &Self::RoundVector)
        .Method("FitOnScreen", &Self::FitOnScreen)
        .Method("PlaceOnScreen", RH::Static<void(TE::Camera*, TE::Transform*, float, float, float)>(&Self::PlaceOnScreen))
        .Method("PlaceOnScreen", RH::Static<void(TE::Camera*, TE::Transform*, TE::Transform*, bool, float, float, float)>(&Self::PlaceOnScreen))
        .Method("PlaceOnScreen",
                RH::Static<void(TE::Camera*, TE::Transform*, TE::Transform*, TE::Bounds&, bool, float, float, float)>(&Self::PlaceOnScreen))
        .Method("SnapToPixels", &Self::SnapToPixels)
        .Method("AddWidgetCollider", RH::Static<void(GO)>(&Self::AddWidgetCollider))
        .Method("AddWidgetCollider", RH::Static<void(GO, bool)>(&Self::AddWidgetCollider))
        .Method("UpdateWidgetCollider", RH::Static<void(GO)>(&Self::UpdateWidgetCollider))
        .Method("UpdateWidgetCollider", RH::Static<void(GO, bool)>(&Self::UpdateWidgetCollider))
        .Method("UpdateWidgetCollider", RH::Static<void(TE::Component*, bool)>(&Self::UpdateWidgetCollider))
        .Method("UpdateWidgetCollider", RH::Static<void(TE::BoxCollider2D*, bool)>(&Self::UpdateWidgetCollider))
        .Method("UpdateWidgetCollider", RH::Static<void(UIWidget*)>(&Self::UpdateWidgetCollider))
        .Method("UpdateWidgetCollider", RH::Static<void(UIWidget*, TE::Component*)>(&Self::UpdateWidgetCollider))
        .Method("UpdateWidgetCollider", RH::Static<void(UIWidget*, TE::BoxCollider2D*)>(&Self::UpdateWidgetCollider))
        .Method("AddChild", RH::Static<GO(GO)>(&Self::AddChild))
        .Method("AddChild", RH::Static<GO(GO, bool)>(&Self::AddChild))
        .Method("AddChild", RH::Static<GO(GO, int32_t)>(&Self::AddChild))
        .Method("AddChild", RH::Static<GO(GO, bool, int32_t)>(&Self::AddChild))
        .Method("AddChild", RH::Static<GO(GO, GO)>(&Self::AddChild))
        .Method("AddChild", RH::Static<GO(GO, GO, int32_t)>(&Self::AddChild))
        .Method("AddChild", RH::Static<GO(TE::Transform*, GO)>(&Self::AddChild))
        .Method("IsChild", &Self::IsChild)
        .Method("FindCameraForLayer", &Self::FindCameraForLayer)
        .Method("GetHierarchyRoot", &Self::GetHierarchyRoot)
        .Method("GetHierarchyPath", &Self::GetHierarchyPath)
        .Method("SetLayer", &Self::SetLayer)
        .Method("SetChildLayer", &Self::SetChildLayer)
        .Method("GetTypeName", RH::Static<Tarnix::String*(Tarnix::Object*)>(&Self::GetTypeName))
        .Method("GetTypeLabel", &Self::GetTypeLabel)
        .Method("RandomRange", &Self::RandomRange)
        .Method("NotifyChanged", RH::Static<void(TE::Object*, Tarnix::String*)>(&Self::NotifyChanged))
        .Method("NotifyChanged", RH::Static<void(TE::Object*)>(&Self::NotifyChanged))
        .Method("NotifyObject", &Self::NotifyObject)
        .Method("GetActive", &Self::GetActive)
        .Method("IsActive", &Self::IsActive)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use OxbelTools.GetActive instead"); })
        .Method("GetActiveObject", &Self::GetActiveObject)
        .Method("SetActiveSelf", &Self::SetActiveSelf)
        .Method("Activate", RH::Static<void(TE::Transform*)>(&Self::Activate))
        .Method("Activate", RH::Static<void(TE::Transform*, bool)>(&Self::Activate))
        .Method("Deactivate", &Self::Deactivate)
        .Method("SetActiveChildren", &Self::SetActiveChildren)
        .Method("SetActive", RH::Static<void(GO, bool)>(&Self::SetActive))
        .Method("SetActive", RH::Static<void(GO, bool, bool)>(&Self::SetActive))
        .Method("CreatePanelsBelow", &Self::CreatePanelsBelow)
        .Method("MarkParentAsChanged", &Self::MarkParentAsChanged)
        .Method("RunNamedMethods", &Self::RunNamedMethods)
        .Method("Destroy", &Self::Destroy)
        .Method("DestroyChildren", &Self::DestroyChildren)
        .Method("DestroyDeferred", &Self::DestroyDeferred)
        .Method("Broadcast", RH::Static<void(Tarnix::String*)>(&Self::Broadcast))
        .Method("Broadcast", RH::Static<void(Tarnix::String*, Tarnix::Object*)>(&Self::Broadcast));
}
} // namespace Oxbel
