/*
 * Gives native XR subsystems their script-side classes and carries native notifications to script
 * handlers. Handlers reach an event field through its Add and Remove methods; the matching Invoke
 * method packs the subsystem pointer or the native values into an argument struct and passes that
 * to what the field holds. Most of these fields belong to one subsystem object, but display focus
 * is a static event and mesh completion is an action handed in with the call. The argument structs
 * come before the subsystem classes because the handler typedefs name them.
 */
#pragma once
// The XR subsystem kinds (TrelmEngine.Experimental.XR), each an IntegratedSubsystem over its
// descriptor kind, and the events the native kinds raise through them by name. Each Invoke...
// reads its event once and calls the handler with the subsystem and the native values, nothing
// without a handler; a handler may destroy the subsystem or reload (the call goes on with the
// values read). Main thread.
#include "Platform/Tarnix/Action.h"
#include "Scripts/Engine/XR/IntegratedSubsystem.h"
#include "Scripts/Engine/XR/MeshValues.h"
#include "Scripts/Engine/XR/TrackingValues.h"

namespace TrelmEngine::Experimental::XR
{
// The argument structs only store pointers to these classes, so a declaration is enough here. The
// full definitions have to follow the structs, since their handler typedefs use them.
class XRCameraSubsystem;
class XRDepthSubsystem;
class XRPlaneSubsystem;
class XRSessionSubsystem;

// --- Descriptor kinds -----------------------------------------------------------------------

#define TRELM_XR_DESCRIPTOR(Name)                                                   \
    class Name : public IntegratedSubsystemDescriptor                               \
    {                                                                               \
        TARNIX_CLASS(Name, IntegratedSubsystemDescriptor)                           \
    };
// The generated classes add no data to IntegratedSubsystemDescriptor. What tells a camera
// descriptor from a session descriptor is its class alone, so a new subsystem kind needs its own
// line here.
TRELM_XR_DESCRIPTOR(XRCameraSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRDepthSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRDisplaySubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRExampleSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRInputSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRMeshSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRPlaneSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRRaycastSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRReferencePointSubsystemDescriptor)
TRELM_XR_DESCRIPTOR(XRSessionSubsystemDescriptor)
#undef TRELM_XR_DESCRIPTOR

// --- The events' arguments ------------------------------------------------------------------

struct FrameReceivedEventArgs
{
    TARNIX_VALUE_TYPE(FrameReceivedEventArgs)
    XRCameraSubsystem* m_CameraSubsystem;
};

struct PointCloudUpdatedEventArgs
{
    TARNIX_VALUE_TYPE(PointCloudUpdatedEventArgs)
    XRDepthSubsystem* m_DepthSubsystem;
};

// PlaneAdded, PlaneUpdated and PlaneRemoved each have their own argument type of this shape.
template<int Which>
struct PlaneEventArgs
{
    using TarnixSelf = PlaneEventArgs;
    // Gives null until s_TarnixClass has been set, so it is of use only after registration.
    static Tarnix::Class* StaticClass() { return s_TarnixClass; }
    // Being a static of a template, this exists once per value of Which: setting it for
    // PlaneEventArgs<0> leaves the one of PlaneEventArgs<1> alone. That is how three structs of
    // equal layout keep three script classes.
    static inline Tarnix::Class* s_TarnixClass = nullptr;
    XRPlaneSubsystem* PlaneSubsystem;
    BoundedPlane Plane;
};
// The numbers have no meaning beyond being different; the struct never reads Which. With one
// shared number the typedefs would name the same type, and the added, updated and removed events
// would share one class and one handler type.
typedef PlaneEventArgs<0> PlaneAddedEventArgs;
typedef PlaneEventArgs<1> PlaneUpdatedEventArgs;
typedef PlaneEventArgs<2> PlaneRemovedEventArgs;

struct ReferencePointUpdatedEventArgs
{
    TARNIX_VALUE_TYPE(ReferencePointUpdatedEventArgs)
    ReferencePoint m_ReferencePoint;
    // State and pose from before the update travel beside the point, so a handler can compare old
    // with new without keeping a history of its own.
    TrackingState m_PreviousTrackingState;
    Placement m_PreviousPose;
};

struct SessionTrackingStateChangedEventArgs
{
    TARNIX_VALUE_TYPE(SessionTrackingStateChangedEventArgs)
    XRSessionSubsystem* m_Session;
    // Only the new state is passed; unlike the reference point event, a handler that needs the
    // former state has to remember it.
    TrackingState m_NewState;
};

// --- Subsystem kinds ------------------------------------------------------------------------

class XRCameraSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRCameraSubsystem, IntegratedSubsystem)
public:
    typedef Tarnix::ActionOf<FrameReceivedEventArgs> Handler;
    void AddFrameReceived(Handler* handler);
    void RemoveFrameReceived(Handler* handler);
    void InvokeFrameReceivedEvent();

    // Belongs to this one camera object: a handler added to one camera does not hear another.
    Handler* FrameReceived;
};

class XRDepthSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRDepthSubsystem, IntegratedSubsystem)
public:
    typedef Tarnix::ActionOf<PointCloudUpdatedEventArgs> Handler;
    void AddPointCloudUpdated(Handler* handler);
    void RemovePointCloudUpdated(Handler* handler);
    void InvokePointCloudUpdatedEvent();

    Handler* PointCloudUpdated;
};

class XRDisplaySubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRDisplaySubsystem, IntegratedSubsystem)
public:
    typedef Tarnix::ActionOf<bool> Handler;
    static void AddDisplayFocusChanged(Handler* handler);
    static void RemoveDisplayFocusChanged(Handler* handler);
    static void InvokeDisplayFocusChanged(bool focus);

    // Static, so it is shared by all displays and not tied to the life of one subsystem object.
    // The handler receives just the focus flag and cannot tell from it which display is concerned.
    static Handler* s_DisplayFocusChanged;
};

class XRExampleSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRExampleSubsystem, IntegratedSubsystem)
};

class XRInputSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRInputSubsystem, IntegratedSubsystem)
};

class XRMeshSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRMeshSubsystem, IntegratedSubsystem)
public:
    // There is no event field for this type: the action comes in with the call, so a result
    // reaches that caller's action and not a list of listeners.
    typedef Tarnix::ActionOf<MeshGenerationResult> Completion;
    // Calls the completion action with the result; nothing for a null action.
    static void InvokeMeshReadyDelegate(MeshGenerationResult result, Completion* onMeshGenerationComplete);
};

class XRPlaneSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRPlaneSubsystem, IntegratedSubsystem)
public:
    // Three different delegate types, because the argument structs differ. Passing an AddedHandler
    // to AddPlaneUpdated does not compile, even though both carry a subsystem and a plane.
    typedef Tarnix::ActionOf<PlaneAddedEventArgs> AddedHandler;
    typedef Tarnix::ActionOf<PlaneUpdatedEventArgs> UpdatedHandler;
    typedef Tarnix::ActionOf<PlaneRemovedEventArgs> RemovedHandler;
    void AddPlaneAdded(AddedHandler* handler);
    void RemovePlaneAdded(AddedHandler* handler);
    void AddPlaneUpdated(UpdatedHandler* handler);
    void RemovePlaneUpdated(UpdatedHandler* handler);
    void AddPlaneRemoved(RemovedHandler* handler);
    void RemovePlaneRemoved(RemovedHandler* handler);
    void InvokePlaneAddedEvent(BoundedPlane plane);
    void InvokePlaneUpdatedEvent(BoundedPlane plane);
    void InvokePlaneRemovedEvent(BoundedPlane plane);

    // Each kind of change has its own field, so listening for removed planes does not bring the
    // frequent updates with it.
    AddedHandler* PlaneAdded;
    UpdatedHandler* PlaneUpdated;
    RemovedHandler* PlaneRemoved;
};

class XRRaycastSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRRaycastSubsystem, IntegratedSubsystem)
};

class XRReferencePointSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRReferencePointSubsystem, IntegratedSubsystem)
public:
    typedef Tarnix::ActionOf<ReferencePointUpdatedEventArgs> Handler;
    void AddReferencePointUpdated(Handler* handler);
    void RemoveReferencePointUpdated(Handler* handler);
    // The point holds the current values; the two others describe it before this update. All are
    // passed by value, so the arguments do not depend on native storage that a handler may cause
    // to go away.
    void InvokeReferencePointUpdatedEvent(ReferencePoint point, TrackingState previousTrackingState, Placement previousPose);

    Handler* ReferencePointUpdated;
};

class XRSessionSubsystem : public IntegratedSubsystem
{
    TARNIX_CLASS(XRSessionSubsystem, IntegratedSubsystem)
public:
    typedef Tarnix::ActionOf<SessionTrackingStateChangedEventArgs> Handler;
    void AddTrackingStateChanged(Handler* handler);
    void RemoveTrackingStateChanged(Handler* handler);
    void InvokeTrackingStateChangedEvent(TrackingState newState);

    Handler* TrackingStateChanged;
};

// The kinds, their descriptors and the arguments; after RegisterIntegratedSubsystems and the
// tracking and mesh values.
void RegisterXRSubsystemKinds(Tarnix::Image* module);
} // namespace TrelmEngine::Experimental::XR
