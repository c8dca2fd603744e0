/*
 * Implements the events of the XR subsystem kinds and registers the kinds' script classes. Most
 * events live in a delegate field of the instance: add and remove rebuild that field, and the
 * matching invoke method packs its arguments into a struct and calls whatever the field holds. The
 * display focus event is static and goes through the shared event accessors, and the mesh
 * completion is passed in with the call instead of being stored. Registration creates the classes
 * first, links and describes them next, and adds their members last.
 */
#include "Scripts/Engine/XR/XRSubsystemKinds.h"

#include "Platform/Tarnix/ActionImpl.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <iterator>

namespace TrelmEngine::Experimental::XR
{
namespace
{
// An instance's event changes on the main thread only; the store goes through the collector's
// barrier.
template<class Handler>
void Combine(Handler*& field, Handler* handler)
{
    // Combine yields the delegate to store, so adding a handler replaces the field's value and
    // leaves a delegate already being invoked as it was.
    Tarnix::Collector::StoreReference(&field, Tarnix::MulticastDelegate::Combine(field, handler));
}

// Counterpart of Combine. Raise treats a null field as an event without handlers.
template<class Handler>
void Remove(Handler*& field, Handler* handler)
{
    Tarnix::Collector::StoreReference(&field, Tarnix::MulticastDelegate::Remove(field, handler));
}

template<class Handler, class Args>
void Raise(Handler* const& field, Args args)
{
    // The field is read once into a local, so the test and the call use the same delegate even if
    // a handler adds or removes handlers on this event while it runs.
    if (Handler* handler = field)
        handler->Invoke(args);
}
} // namespace

void XRCameraSubsystem::AddFrameReceived(Handler* handler) { Combine(FrameReceived, handler); }
void XRCameraSubsystem::RemoveFrameReceived(Handler* handler) { Remove(FrameReceived, handler); }
// The arguments carry the subsystem itself, so one handler can serve several cameras and tell them
// apart.
void XRCameraSubsystem::InvokeFrameReceivedEvent() { Raise(FrameReceived, FrameReceivedEventArgs{this}); }

void XRDepthSubsystem::AddPointCloudUpdated(Handler* handler) { Combine(PointCloudUpdated, handler); }
void XRDepthSubsystem::RemovePointCloudUpdated(Handler* handler) { Remove(PointCloudUpdated, handler); }
void XRDepthSubsystem::InvokePointCloudUpdatedEvent() { Raise(PointCloudUpdated, PointCloudUpdatedEventArgs{this}); }

// Shared by all displays: the event belongs to the class, and its argument is just the focus flag,
// so a handler cannot tell which display raised it.
XRDisplaySubsystem::Handler* XRDisplaySubsystem::s_DisplayFocusChanged = nullptr;
void XRDisplaySubsystem::AddDisplayFocusChanged(Handler* handler) { AddEventHandler(s_DisplayFocusChanged, handler); }
void XRDisplaySubsystem::RemoveDisplayFocusChanged(Handler* handler) { RemoveEventHandler(s_DisplayFocusChanged, handler); }
void XRDisplaySubsystem::InvokeDisplayFocusChanged(bool focus)
{
    // Read once through the accessor and then tested, so a change to the event between test and
    // call cannot put a null here.
    if (Handler* handler = ReadEventHandler(s_DisplayFocusChanged))
        handler->Invoke(focus);
}

// The completion belongs to a single request. The result is handed to it directly, and a null
// completion means that nobody is told.
void XRMeshSubsystem::InvokeMeshReadyDelegate(MeshGenerationResult result, Completion* onMeshGenerationComplete)
{
    if (onMeshGenerationComplete != nullptr)
        onMeshGenerationComplete->Invoke(result);
}

// Three separate events, each with its own argument type, so a handler for one cannot be added to
// another by mistake.
void XRPlaneSubsystem::AddPlaneAdded(AddedHandler* handler) { Combine(PlaneAdded, handler); }
void XRPlaneSubsystem::RemovePlaneAdded(AddedHandler* handler) { Remove(PlaneAdded, handler); }
void XRPlaneSubsystem::AddPlaneUpdated(UpdatedHandler* handler) { Combine(PlaneUpdated, handler); }
void XRPlaneSubsystem::RemovePlaneUpdated(UpdatedHandler* handler) { Remove(PlaneUpdated, handler); }
void XRPlaneSubsystem::AddPlaneRemoved(RemovedHandler* handler) { Combine(PlaneRemoved, handler); }
void XRPlaneSubsystem::RemovePlaneRemoved(RemovedHandler* handler) { Remove(PlaneRemoved, handler); }
// The plane is passed by value into the arguments, so handlers get the record as it was when the
// event was raised, for removed planes too.
void XRPlaneSubsystem::InvokePlaneAddedEvent(BoundedPlane plane) { Raise(PlaneAdded, PlaneAddedEventArgs{this, plane}); }
void XRPlaneSubsystem::InvokePlaneUpdatedEvent(BoundedPlane plane) { Raise(PlaneUpdated, PlaneUpdatedEventArgs{this, plane}); }
void XRPlaneSubsystem::InvokePlaneRemovedEvent(BoundedPlane plane) { Raise(PlaneRemoved, PlaneRemovedEventArgs{this, plane}); }

void XRReferencePointSubsystem::AddReferencePointUpdated(Handler* handler) { Combine(ReferencePointUpdated, handler); }
void XRReferencePointSubsystem::RemoveReferencePointUpdated(Handler* handler) { Remove(ReferencePointUpdated, handler); }
// The caller supplies the previous state and pose along with the updated point; no earlier value
// is kept here. Unlike the plane and session arguments, these do not name the subsystem.
void XRReferencePointSubsystem::InvokeReferencePointUpdatedEvent(ReferencePoint point, TrackingState previousTrackingState, Placement previousPose)
{
    Raise(ReferencePointUpdated, ReferencePointUpdatedEventArgs{point, previousTrackingState, previousPose});
}

void XRSessionSubsystem::AddTrackingStateChanged(Handler* handler) { Combine(TrackingStateChanged, handler); }
void XRSessionSubsystem::RemoveTrackingStateChanged(Handler* handler) { Remove(TrackingStateChanged, handler); }
// Carries the new state and the session, but not the state before it. No comparison is made, so
// calling this twice with the same state raises the event twice.
void XRSessionSubsystem::InvokeTrackingStateChangedEvent(TrackingState newState)
{
    Raise(TrackingStateChanged, SessionTrackingStateChangedEventArgs{this, newState});
}

namespace
{
using namespace Tarnix;
using namespace RegistrationHelpers;
const char* const kNamespace = "TrelmEngine.Experimental.XR";

// Starts a public sealed class for one kind. The builder it returns converts to the class pointer
// stored in the arrays below; members follow later through Extend.
template<class Kind>
ClassBuilder<Kind> KindClass(Image* module, const char* name)
{
    return ClassBuilder<Kind>(module, kNamespace, name, TypeAttributes::Public | TypeAttributes::Sealed);
}

// The three plane argument structs name their two fields alike, so one template registers them
// all. These fields are not marked private, in contrast to those of the other arguments.
template<class Args>
void RegisterPlaneArgs(Image* module, const char* name)
{
    ClassBuilder<Args>(module, kNamespace, name, kValueType)
        .Field("PlaneSubsystem", &Args::PlaneSubsystem)
        .Field("Plane", &Args::Plane);
}
} // namespace

// Works in stages whose order matters: create the descriptor and subsystem classes, link them in
// pairs, register the argument structs, create the delegate types, and finally extend the
// subsystem classes with fields and methods. Each stage names classes made by the ones before it.
void RegisterXRSubsystemKinds(Image* module)
{
    // The descriptors and subsystems first: the arguments' fields name the subsystems.
    Class* descriptors[] = {
        KindClass<XRCameraSubsystemDescriptor>(module, "XRCameraSubsystemDescriptor"),
        KindClass<XRDepthSubsystemDescriptor>(module, "XRDepthSubsystemDescriptor"),
        KindClass<XRDisplaySubsystemDescriptor>(module, "XRDisplaySubsystemDescriptor"),
        KindClass<XRExampleSubsystemDescriptor>(module, "XRExampleSubsystemDescriptor"),
        KindClass<XRInputSubsystemDescriptor>(module, "XRInputSubsystemDescriptor"),
        KindClass<XRMeshSubsystemDescriptor>(module, "XRMeshSubsystemDescriptor"),
        KindClass<XRPlaneSubsystemDescriptor>(module, "XRPlaneSubsystemDescriptor"),
        KindClass<XRRaycastSubsystemDescriptor>(module, "XRRaycastSubsystemDescriptor"),
        KindClass<XRReferencePointSubsystemDescriptor>(module, "XRReferencePointSubsystemDescriptor"),
        KindClass<XRSessionSubsystemDescriptor>(module, "XRSessionSubsystemDescriptor"),
    };
    // Must list the kinds in the order of the descriptors, because the loop below pairs them by
    // index and the Extend calls pick them by number. For example, index 6 is the plane subsystem
    // here and the plane descriptor above.
    Class* kinds[] = {
        KindClass<XRCameraSubsystem>(module, "XRCameraSubsystem"),
        KindClass<XRDepthSubsystem>(module, "XRDepthSubsystem"),
        KindClass<XRDisplaySubsystem>(module, "XRDisplaySubsystem"),
        KindClass<XRExampleSubsystem>(module, "XRExampleSubsystem"),
        KindClass<XRInputSubsystem>(module, "XRInputSubsystem"),
        KindClass<XRMeshSubsystem>(module, "XRMeshSubsystem"),
        KindClass<XRPlaneSubsystem>(module, "XRPlaneSubsystem"),
        KindClass<XRRaycastSubsystem>(module, "XRRaycastSubsystem"),
        KindClass<XRReferencePointSubsystem>(module, "XRReferencePointSubsystem"),
        KindClass<XRSessionSubsystem>(module, "XRSessionSubsystem"),
    };
    // Catches a kind added to one array only. Two entries swapped in one array would still compile
    // and be linked to the wrong partner.
    static_assert(std::size(descriptors) == std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i)
        LinkSubsystemKind(kinds[i], descriptors[i]);

    // The names given as text are what the script side sees, so they are spelled out apart from
    // the C++ members they point to.
    ClassBuilder<FrameReceivedEventArgs>(module, kNamespace, "FrameReceivedEventArgs", kValueType)
        .Field("m_CameraSubsystem", &FrameReceivedEventArgs::m_CameraSubsystem, FieldAttributes::Private);
    ClassBuilder<PointCloudUpdatedEventArgs>(module, kNamespace, "PointCloudUpdatedEventArgs", kValueType)
        .Field("m_DepthSubsystem", &PointCloudUpdatedEventArgs::m_DepthSubsystem, FieldAttributes::Private);
    RegisterPlaneArgs<PlaneAddedEventArgs>(module, "PlaneAddedEventArgs");
    RegisterPlaneArgs<PlaneUpdatedEventArgs>(module, "PlaneUpdatedEventArgs");
    RegisterPlaneArgs<PlaneRemovedEventArgs>(module, "PlaneRemovedEventArgs");
    // Holds the point and its two previous values; the point's and state's types come from the
    // tracking values, registered before this function is called.
    ClassBuilder<ReferencePointUpdatedEventArgs>(module, kNamespace, "ReferencePointUpdatedEventArgs", kValueType)
        .Field("m_ReferencePoint", &ReferencePointUpdatedEventArgs::m_ReferencePoint, FieldAttributes::Private)
        .Field("m_PreviousTrackingState", &ReferencePointUpdatedEventArgs::m_PreviousTrackingState, FieldAttributes::Private)
        .Field("m_PreviousPose", &ReferencePointUpdatedEventArgs::m_PreviousPose, FieldAttributes::Private);
    ClassBuilder<SessionTrackingStateChangedEventArgs>(module, kNamespace, "SessionTrackingStateChangedEventArgs", kValueType)
        .Field("m_Session", &SessionTrackingStateChangedEventArgs::m_Session, FieldAttributes::Private)
        .Field("m_NewState", &SessionTrackingStateChangedEventArgs::m_NewState, FieldAttributes::Private);

    // The events' generic instances before the fields that name them.
    XRCameraSubsystem::Handler::StaticClass();
    // These calls are made for their effect, and the returned class is not used.
    XRDepthSubsystem::Handler::StaticClass();
    XRDisplaySubsystem::Handler::StaticClass();
    // No field holds this delegate: it is the parameter type of InvokeMeshReadyDelegate,
    // registered below.
    XRMeshSubsystem::Completion::StaticClass();
    XRPlaneSubsystem::AddedHandler::StaticClass();
    XRPlaneSubsystem::UpdatedHandler::StaticClass();
    XRPlaneSubsystem::RemovedHandler::StaticClass();
    XRReferencePointSubsystem::Handler::StaticClass();
    XRSessionSubsystem::Handler::StaticClass();

    using Camera = XRCameraSubsystem;
    // Index 0 is the camera's place in the array of kinds. Inserting a kind before another means
    // changing the indices of all the Extend calls that follow it.
    ClassBuilder<Camera>::Extend(kinds[0])
        .Field("FrameReceived", &Camera::FrameReceived, FieldAttributes::Private)
        .Method("add_FrameReceived", &Camera::AddFrameReceived, kAccessor)
        .Method("remove_FrameReceived", &Camera::RemoveFrameReceived, kAccessor)
        .Method("InvokeFrameReceivedEvent", &Camera::InvokeFrameReceivedEvent, kInternal);
    using Depth = XRDepthSubsystem;
    // The delegate field is private, so scripts reach the event through the add and remove
    // accessors, while the invoke method is registered as internal.
    ClassBuilder<Depth>::Extend(kinds[1])
        .Field("PointCloudUpdated", &Depth::PointCloudUpdated, FieldAttributes::Private)
        .Method("add_PointCloudUpdated", &Depth::AddPointCloudUpdated, kAccessor)
        .Method("remove_PointCloudUpdated", &Depth::RemovePointCloudUpdated, kAccessor)
        .Method("InvokePointCloudUpdatedEvent", &Depth::InvokePointCloudUpdatedEvent, kInternal);
    using Display = XRDisplaySubsystem;
    // The one event here registered as a static field. The script name has no prefix, although the
    // C++ member is called s_DisplayFocusChanged.
    ClassBuilder<Display>::Extend(kinds[2])
        .StaticField("DisplayFocusChanged", &Display::s_DisplayFocusChanged, kPrivateStatic)
        .Method("add_DisplayFocusChanged", &Display::AddDisplayFocusChanged, kAccessor)
        .Method("remove_DisplayFocusChanged", &Display::RemoveDisplayFocusChanged, kAccessor)
        .Method("InvokeDisplayFocusChanged", &Display::InvokeDisplayFocusChanged, kInternal);
    // Index 5 follows 2 because the example and input kinds, at 3 and 4, get no members here. The
    // mesh kind has a method but no event field.
    ClassBuilder<XRMeshSubsystem>::Extend(kinds[5]).Method("InvokeMeshReadyDelegate", &XRMeshSubsystem::InvokeMeshReadyDelegate, kInternal);
    using Plane = XRPlaneSubsystem;
    // Three fields, each with an accessor pair and an invoke method. The names differ by one word,
    // so a mismatched pair would compile wherever the signatures allow it.
    ClassBuilder<Plane>::Extend(kinds[6])
        .Field("PlaneAdded", &Plane::PlaneAdded, FieldAttributes::Private)
        .Field("PlaneUpdated", &Plane::PlaneUpdated, FieldAttributes::Private)
        .Field("PlaneRemoved", &Plane::PlaneRemoved, FieldAttributes::Private)
        .Method("add_PlaneAdded", &Plane::AddPlaneAdded, kAccessor)
        .Method("remove_PlaneAdded", &Plane::RemovePlaneAdded, kAccessor)
        .Method("add_PlaneUpdated", &Plane::AddPlaneUpdated, kAccessor)
        .Method("remove_PlaneUpdated", &Plane::RemovePlaneUpdated, kAccessor)
        .Method("add_PlaneRemoved", &Plane::AddPlaneRemoved, kAccessor)
        .Method("remove_PlaneRemoved", &Plane::RemovePlaneRemoved, kAccessor)
        .Method("InvokePlaneAddedEvent", &Plane::InvokePlaneAddedEvent, kInternal)
        .Method("InvokePlaneUpdatedEvent", &Plane::InvokePlaneUpdatedEvent, kInternal)
        .Method("InvokePlaneRemovedEvent", &Plane::InvokePlaneRemovedEvent, kInternal);
    using Points = XRReferencePointSubsystem;
    // The raycast kind at index 7 is passed over, since it adds no members of its own.
    ClassBuilder<Points>::Extend(kinds[8])
        .Field("ReferencePointUpdated", &Points::ReferencePointUpdated, FieldAttributes::Private)
        .Method("add_ReferencePointUpdated", &Points::AddReferencePointUpdated, kAccessor)
        .Method("remove_ReferencePointUpdated", &Points::RemoveReferencePointUpdated, kAccessor)
        .Method("InvokeReferencePointUpdatedEvent", &Points::InvokeReferencePointUpdatedEvent, kInternal);
    using Session = XRSessionSubsystem;
    // Index 9 is the last entry, so a kind appended to both arrays leaves the existing numbers
    // valid.
    ClassBuilder<Session>::Extend(kinds[9])
        .Field("TrackingStateChanged", &Session::TrackingStateChanged, FieldAttributes::Private)
        .Method("add_TrackingStateChanged", &Session::AddTrackingStateChanged, kAccessor)
        .Method("remove_TrackingStateChanged", &Session::RemoveTrackingStateChanged, kAccessor)
        .Method("InvokeTrackingStateChangedEvent", &Session::InvokeTrackingStateChangedEvent, kInternal);
}
} // namespace TrelmEngine::Experimental::XR
