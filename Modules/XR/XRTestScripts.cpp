/*
 * Builds test images of the XR and VR script modules, whose classes note what native code sends
 * them. RegisterXRTestImages declares the classes, fields and methods under the names native code
 * looks up, and must run before any of them is used. An invoked method stores its arguments, often
 * as a short text, in the one shared record that GetRecord hands to the tests. Most go through
 * Event, which logs a name and may run a test's action; the rest go straight to Call, which counts
 * and can raise an exception on request.
 */
#include "Modules/XR/XRTestScripts.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdio>
#include <initializer_list>

namespace XRTest
{
namespace
{
    // Shared by all the classes below and by the tests. Nothing here resets it, so a test must not
    // assume that it starts out empty.
    Record s_Record;

    // The count goes up before the raise, so a call that raises is counted too. Callers store
    // their data first for the same reason: it is in the record even when this raises.
    Record& Call()
    {
        ++s_Record.calls;
        if (s_Record.raise)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "raised on purpose");
        return s_Record;
    }

    // Recorded first: the action may destroy what raised the event.
    void Event(const char* name, Tarnix::Object* target)
    {
        s_Record.events.push_back(name);
        Call().target = target;
        if (s_Record.action)
        {
            // The action runs once. It is moved to a local and the record's copy cleared first, so
            // an event raised from inside it can't run it again, and it may set a new action
            // without destroying the one that is running. The explicit null is needed because a
            // moved-from std::function is left in an unspecified state.
            std::function<void()> run = std::move(s_Record.action);
            s_Record.action = nullptr;
            run();
        }
    }

    // The native kinds' layouts, every field registered.
    struct BoundedPlane
    {
        // Native code passes this by reference, so the order and types of the fields must stay
        // those of the native struct. Where uint64_t is aligned to eight bytes, four bytes of
        // padding follow number.
        TARNIX_VALUE_TYPE(BoundedPlane)
        int32_t number;
        uint64_t id1, id2, subsumedBy1, subsumedBy2;
        float px, py, pz, rx, ry, rz, rw;
        float cx, cy, cz;
        float width, height;
        int32_t alignment;
    };

    struct Placement
    {
        // Seven floats, a position and then a rotation, in the order the other two structs use for
        // their poses.
        TARNIX_VALUE_TYPE(Placement)
        float px, py, pz, rx, ry, rz, rw;
    };

    struct ReferencePoint
    {
        TARNIX_VALUE_TYPE(ReferencePoint)
        uint64_t id1, id2;
        int32_t trackingState;
        float px, py, pz, rx, ry, rz, rw;
    };

    // Registers the seven pose fields for any struct that names them px to rw. It returns the
    // builder so that a caller can go on adding fields, as BoundedPlane does with its centre and
    // size.
    template<class Value>
    Tarnix::ClassBuilder<Value>& PoseFields(Tarnix::ClassBuilder<Value>& builder)
    {
        return builder.Field("px", &Value::px).Field("py", &Value::py).Field("pz", &Value::pz).Field("rx", &Value::rx).Field("ry", &Value::ry)
            .Field("rz", &Value::rz).Field("rw", &Value::rw);
    }

    // Uses %g to keep the expected texts short: 0.5 gives "0.5" and 1 gives "1", where
    // std::to_string would give "0.500000" and "1.000000". Six significant digits remain, so the
    // 32 characters are ample.
    std::string Number(float value)
    {
        char text[32];
        snprintf(text, sizeof(text), "%g", double(value));
        return text;
    }

    class CameraSubsystem : public Tarnix::Object
    {
        TARNIX_CLASS(CameraSubsystem, Tarnix::Object)
    public:
        void InvokeFrameReceivedEvent() { Event("frame", this); }
    };

    class DepthSubsystem : public Tarnix::Object
    {
        TARNIX_CLASS(DepthSubsystem, Tarnix::Object)
    public:
        void InvokePointCloudUpdatedEvent() { Event("cloud", this); }
    };

    class MeshSubsystem : public Tarnix::Object
    {
        TARNIX_CLASS(MeshSubsystem, Tarnix::Object)
    };

    class DisplaySubsystem : public Tarnix::Object
    {
        TARNIX_CLASS(DisplaySubsystem, Tarnix::Object)
    public:
        // Static, so there is no target to note. It calls Call directly: no event name is logged
        // and a pending action stays pending.
        static void InvokeDisplayFocusChanged(bool focused)
        {
            s_Record.focusChanges.push_back(focused);
            Call();
        }
    };

    class SessionSubsystem : public Tarnix::Object
    {
        TARNIX_CLASS(SessionSubsystem, Tarnix::Object)
    public:
        // State 2 is logged as "tracking 2". The number is also stored by itself, before Event can
        // raise or run the action.
        void InvokeTrackingStateChangedEvent(int32_t state)
        {
            s_Record.trackingState = state;
            Event(("tracking " + std::to_string(state)).c_str(), this);
        }
    };

    class PlaneSubsystem : public Tarnix::Object
    {
        TARNIX_CLASS(PlaneSubsystem, Tarnix::Object)
    public:
        void InvokePlaneAddedEvent(BoundedPlane& plane) { Plane("added", plane); }
        void InvokePlaneUpdatedEvent(BoundedPlane& plane) { Plane("updated", plane); }
        void InvokePlaneRemovedEvent(BoundedPlane& plane) { Plane("removed", plane); }

    private:
        // Shared by the three plane events, which differ in the first word alone. A plane with id1
        // 5, number 1 and alignment 2 gives "added 5 in 1 alignment 2"; id2 isn't part of the
        // text.
        void Plane(const char* event, BoundedPlane& plane)
        {
            // The plane belongs to the caller, so the address is good for comparing and must not
            // be read after the event.
            s_Record.planeAddress = &plane;
            Event((std::string(event) + " " + std::to_string(plane.id1) + " in " + std::to_string(plane.number) + " alignment " +
                   std::to_string(plane.alignment))
                      .c_str(),
                  this);
        }
    };

    class ReferencePointSubsystem : public Tarnix::Object
    {
        TARNIX_CLASS(ReferencePointSubsystem, Tarnix::Object)
    public:
        // Packs the new and the previous state into one text. Id 7 going from state 1 at x 0 to
        // state 2 at x 0.5, with a previous rw of 1, gives "point 7 state 2 x 0.5 from 1 x 0 w 1".
        void InvokeReferencePointUpdatedEvent(ReferencePoint& point, int32_t previousState, Placement& previousPose)
        {
            Event(("point " + std::to_string(point.id1) + " state " + std::to_string(point.trackingState) + " x " + Number(point.px) + " from " +
                   std::to_string(previousState) + " x " + Number(previousPose.px) + " w " + Number(previousPose.rw))
                      .c_str(),
                  this);
        }
    };

    class SubsystemInstances : public Tarnix::Object
    {
        TARNIX_CLASS(SubsystemInstances, Tarnix::Object)
    public:
        // Keeps the latest pair, so a test can check that a new native instance got its managed
        // mirror. A later call overwrites both.
        static void Internal_InitializeManagedInstance(void* native, Tarnix::Object* managed)
        {
            s_Record.native = native;
            s_Record.managed = managed;
            Call();
        }
        static void Internal_ClearManagedInstances() { Call(); }
    };

    class InputTracking : public Tarnix::Object
    {
        TARNIX_CLASS(InputTracking, Tarnix::Object)
    public:
        // Logs the four arguments in order, so type 1, node 4, id 77 and tracked give "1 4 77 1".
        // Like the focus change, it leaves target and action alone.
        static void InvokeTrackingEvent(int32_t type, int32_t node, uint64_t uniqueId, bool tracked)
        {
            s_Record.trackingEvents.push_back(std::to_string(type) + " " + std::to_string(node) + " " + std::to_string(uniqueId) + " " +
                                              (tracked ? "1" : "0"));
            Call();
        }
    };

    class Device : public Tarnix::Object
    {
        TARNIX_CLASS(Device, Tarnix::Object)
    public:
        // The name arrives as a script string and is turned into text before Call, so it is
        // recorded even if the call raises.
        static void InvokeDeviceLoaded(Tarnix::String* name)
        {
            s_Record.deviceName = Scripting::StringToCoreString(reinterpret_cast<ScriptingStringPtr>(name)).c_str();
            Call();
        }
    };

    // Declares a class by name, with method names that have no function attached. This serves the
    // entries that need to be found but have no behaviour here.
    void Pending(Tarnix::Image* image, const char* nameSpace, const char* name, std::initializer_list<const char*> methods = {})
    {
        Tarnix::Class* klass = Tarnix::RegisterPendingClass(image, nameSpace, name, Tarnix::Object::StaticClass());
        for (const char* method : methods)
            Tarnix::RegisterPendingMethod(klass, method);
    }
}

Record& GetRecord()
{
    return s_Record;
}

// Gives tests a script object without a native instance behind it. RegisterXRTestImages must have
// run, since it declares the class.
Tarnix::Object* NewCameraSubsystem()
{
    return CameraSubsystem::StaticClass()->NewObject();
}

// Call once, before the scripting class table is built, as the test main does. The two gaps marked
// below are deliberate: building the table logs an error for each.
void RegisterXRTestImages()
{
    using Tarnix::ClassBuilder;
    Tarnix::Image* xr = Tarnix::Image::Create("TrelmEngine.XRModule.dll");
    const char* const experimental = "TrelmEngine.Experimental";
    const char* const xrNamespace = "TrelmEngine.Experimental.XR";
    // No Internal_AddDescriptor.
    Pending(xr, experimental, "Internal_SubsystemDescriptors", { "Internal_ClearManagedDescriptors", "Internal_InitializeManagedDescriptor" });
    ClassBuilder<SubsystemInstances>(xr, experimental, "Internal_SubsystemInstances")
        .Method("Internal_ClearManagedInstances", &SubsystemInstances::Internal_ClearManagedInstances)
        .Method("Internal_InitializeManagedInstance", &SubsystemInstances::Internal_InitializeManagedInstance);
    Pending(xr, experimental, "SubsystemManager", { "Internal_ReloadSubsystemsCompleted", "Internal_ReloadSubsystemsStarted" });
    // Added by name to a class built above, which therefore has two working methods and this one
    // without a function.
    Tarnix::RegisterPendingMethod(SubsystemInstances::StaticClass(), "Internal_RemoveInstanceByPtr");
    {
        // The builders have names because PoseFields takes a non-const reference, which a
        // temporary can't bind to.
        ClassBuilder<BoundedPlane> plane(xr, xrNamespace, "BoundedPlane");
        plane.Field("number", &BoundedPlane::number).Field("id1", &BoundedPlane::id1).Field("id2", &BoundedPlane::id2)
            .Field("subsumedBy1", &BoundedPlane::subsumedBy1).Field("subsumedBy2", &BoundedPlane::subsumedBy2);
        // With the five fields above and the seven of the pose, these six make 18, the full count
        // in the struct. A field added there must be registered here too.
        PoseFields(plane).Field("cx", &BoundedPlane::cx).Field("cy", &BoundedPlane::cy).Field("cz", &BoundedPlane::cz)
            .Field("width", &BoundedPlane::width).Field("height", &BoundedPlane::height).Field("alignment", &BoundedPlane::alignment);
        // Placement lives in the tests' own namespace, apart from the module's names. It is
        // declared ahead of XRReferencePointSubsystem, whose event takes one by reference.
        ClassBuilder<Placement> pose(xr, "XRTests", "Placement");
        PoseFields(pose);
        ClassBuilder<ReferencePoint> point(xr, xrNamespace, "ReferencePoint");
        PoseFields(point.Field("id1", &ReferencePoint::id1).Field("id2", &ReferencePoint::id2).Field("trackingState", &ReferencePoint::trackingState));
    }
    Pending(xr, xrNamespace, "MeshGenerationResult");
    Pending(xr, xrNamespace, "MeshGenerationStatus");
    ClassBuilder<CameraSubsystem>(xr, xrNamespace, "XRCameraSubsystem").Method("InvokeFrameReceivedEvent", &CameraSubsystem::InvokeFrameReceivedEvent);
    ClassBuilder<DepthSubsystem>(xr, xrNamespace, "XRDepthSubsystem").Method("InvokePointCloudUpdatedEvent", &DepthSubsystem::InvokePointCloudUpdatedEvent);
    ClassBuilder<DisplaySubsystem>(xr, xrNamespace, "XRDisplaySubsystem").Method("InvokeDisplayFocusChanged", &DisplaySubsystem::InvokeDisplayFocusChanged);
    ClassBuilder<MeshSubsystem>(xr, xrNamespace, "XRMeshSubsystem");
    // Mesh events aren't recorded: the delegate's name can be found, but there is no function
    // behind it.
    Tarnix::RegisterPendingMethod(MeshSubsystem::StaticClass(), "InvokeMeshReadyDelegate");
    ClassBuilder<PlaneSubsystem>(xr, xrNamespace, "XRPlaneSubsystem")
        .Method("InvokePlaneAddedEvent", &PlaneSubsystem::InvokePlaneAddedEvent)
        .Method("InvokePlaneUpdatedEvent", &PlaneSubsystem::InvokePlaneUpdatedEvent)
        .Method("InvokePlaneRemovedEvent", &PlaneSubsystem::InvokePlaneRemovedEvent);
    ClassBuilder<ReferencePointSubsystem>(xr, xrNamespace, "XRReferencePointSubsystem")
        .Method("InvokeReferencePointUpdatedEvent", &ReferencePointSubsystem::InvokeReferencePointUpdatedEvent);
    ClassBuilder<SessionSubsystem>(xr, xrNamespace, "XRSessionSubsystem")
        .Method("InvokeTrackingStateChangedEvent", &SessionSubsystem::InvokeTrackingStateChangedEvent);
    // No Bone.
    for (const char* name : { "Eyes", "Hand", "InputFeatureUsage" })
        Pending(xr, "TrelmEngine.XR", name);
    ClassBuilder<InputTracking>(xr, "TrelmEngine.XR", "InputTracking").Method("InvokeTrackingEvent", &InputTracking::InvokeTrackingEvent);

    // XRDevice belongs to the VR module's image although its namespace is the one InputTracking
    // uses in the XR image, so the two images must be kept apart.
    Tarnix::Image* vr = Tarnix::Image::Create("TrelmEngine.VRModule.dll");
    ClassBuilder<Device>(vr, "TrelmEngine.XR", "XRDevice").Method("InvokeDeviceLoaded", &Device::InvokeDeviceLoaded);
}
}
