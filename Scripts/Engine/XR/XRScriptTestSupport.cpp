/*
 * Records what script handlers receive in one static record and supplies two native subsystem
 * kinds for the tests. A test takes a delegate from one of the handler functions, adds it to an
 * event, and reads the record once the event has fired. Handlers with an argument store it first
 * and then go through Hear, which appends the event's name and runs the pending action, so that
 * action already sees both. Nothing here empties the record between tests: the caller assigns a
 * fresh one.
 */
#include "Scripts/Engine/XR/XRScriptTestSupport.h"

#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

namespace XRScriptTest
{
namespace
{
namespace X = TrelmEngine::Experimental::XR;
using TrelmEngine::XR::XRNodeState;

// One record for all handlers. A later event overwrites the stored arguments, while the event
// names accumulate in the order heard.
Heard s_Heard;

void Hear(const char* event)
{
    s_Heard.events.push_back(event);
    // The action leaves the record before it runs, so an event it raises itself is recorded
    // without running it a second time. It may also store a new action for the next event.
    if (std::function<void()> action = std::move(s_Heard.action))
    {
        // A moved-from std::function has an unspecified value, so the field is emptied explicitly.
        s_Heard.action = nullptr;
        action();
    }
}

class Listener : public Tarnix::Object
{
    TARNIX_CLASS(Listener, Tarnix::Object)
public:
    static void ReloadStarted() { Hear("reloadStarted"); }
    static void ReloadCompleted() { Hear("reloadCompleted"); }
    // The four tracking handlers differ in the name they record, which shows a test which event
    // was raised for a given type.
    static void Tracking(const char* event, XRNodeState node)
    {
        s_Heard.node = node;
        Hear(event);
    }
    static void TrackingA(XRNodeState node) { Tracking("TrackingEventA", node); }
    static void TrackingB(XRNodeState node) { Tracking("TrackingEventB", node); }
    static void TrackingC(XRNodeState node) { Tracking("TrackingEventC", node); }
    static void TrackingD(XRNodeState node) { Tracking("TrackingEventD", node); }
    static void Frame(X::FrameReceivedEventArgs args)
    {
        s_Heard.subsystem = args.m_CameraSubsystem;
        Hear("FrameReceived");
    }
    static void Session(X::SessionTrackingStateChangedEventArgs args)
    {
        s_Heard.subsystem = args.m_Session;
        s_Heard.state = static_cast<int32_t>(args.m_NewState);
        Hear("TrackingStateChanged");
    }
    static void DeviceLoaded(Tarnix::String* name)
    {
        s_Heard.deviceName = ScriptingTest::Utf8(name);
        Hear("DeviceLoaded");
    }
};

// Built on the first call and kept for the process. The names given here are the ones HandlerOf
// looks up, so a renamed method needs the same change in the handler functions below and in the
// tests that pass names.
Tarnix::Class* ListenerClass()
{
    static Tarnix::Class* const s_Class = [] {
        return Tarnix::ClassBuilder<Listener>(Tarnix::Image::Create("XRScriptTests.dll"), "XRScriptTests", "Listener")
            .Method("ReloadStarted", &Listener::ReloadStarted)
            .Method("ReloadCompleted", &Listener::ReloadCompleted)
            .Method("TrackingEventA", &Listener::TrackingA)
            .Method("TrackingEventB", &Listener::TrackingB)
            .Method("TrackingEventC", &Listener::TrackingC)
            .Method("TrackingEventD", &Listener::TrackingD)
            .Method("FrameReceived", &Listener::Frame)
            .Method("TrackingStateChanged", &Listener::Session)
            .Method("DeviceLoaded", &Listener::DeviceLoaded)
            .Get();
    }();
    return s_Class;
}

// The lookup takes a parameter count as well as a name: 0 for a plain Action, 1 for every other
// delegate type used here.
template<class D>
D* HandlerOf(const char* method)
{
    return ScriptingTest::StaticMethodDelegate<D>(ListenerClass(), method, std::is_same_v<D, Tarnix::Action> ? 0 : 1);
}

// --- The test kinds ---------------------------------------------------------------------------

template<size_t InstanceSlot>
class TestSubsystem final : public XRSubsystem
{
public:
    // The slot ties the native instance to the script class that mirrors it, for example
    // kXRCameraSubsystem for the camera kind.
    size_t GetSubsystemClassEntry() const override { return InstanceSlot; }
};

// One template serves both kinds: the first slot is passed on to the instances it creates, the
// second is the descriptor's own.
template<size_t InstanceSlot, size_t DescriptorSlot>
class TestDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override { return TRELM_NEW(TestSubsystem<InstanceSlot>, kMemVR)(); }
    XRJsonObject* ParseManifest(const char* text) override { return ParseKindManifest<TestDescriptor>(text, GetManifestKey()); }
    size_t GetDescriptorClassEntry() const override { return DescriptorSlot; }
    void RegisterPluginInterface() override {}
    // Any instance slot other than the camera's gives "sessions", so a third kind would need its
    // own case here.
    const char* GetManifestKey() const override { return InstanceSlot == XRScriptingClassSlot::kXRCameraSubsystem ? "cameras" : "sessions"; }
};

int32_t Succeed(XRSubsystemHandle, void*) { return 0; }
void Nothing(XRSubsystemHandle, void*) {}
} // namespace

Heard& GetHeard()
{
    return s_Heard;
}

Tarnix::Action* ReloadStartedHandler() { return HandlerOf<Tarnix::Action>("ReloadStarted"); }
Tarnix::Action* ReloadCompletedHandler() { return HandlerOf<Tarnix::Action>("ReloadCompleted"); }
// The event name must be one of the four tracking method names registered in ListenerClass.
TrelmEngine::XR::InputTracking::Handler* TrackingHandler(const char* event) { return HandlerOf<TrelmEngine::XR::InputTracking::Handler>(event); }
X::XRCameraSubsystem::Handler* FrameHandler() { return HandlerOf<X::XRCameraSubsystem::Handler>("FrameReceived"); }
X::XRSessionSubsystem::Handler* SessionHandler() { return HandlerOf<X::XRSessionSubsystem::Handler>("TrackingStateChanged"); }
TrelmEngine::XR::XRDevice::Handler* DeviceLoadedHandler() { return HandlerOf<TrelmEngine::XR::XRDevice::Handler>("DeviceLoaded"); }

// Allocates one descriptor per kind with the kMemVR label and hands it to the manager. The
// fixture's TearDown destroys that manager, so a test that needs the kinds registers them itself.
void RegisterTestKinds()
{
    using namespace XRScriptingClassSlot;
    typedef TestDescriptor<kXRCameraSubsystem, kXRCameraSubsystemDescriptor> CameraKind;
    typedef TestDescriptor<kXRSessionSubsystem, kXRSessionSubsystemDescriptor> SessionKind;
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(CameraKind, kMemVR)());
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(SessionKind, kMemVR)());
}

XRLifecycleProvider SucceedingProvider()
{
    return XRLifecycleProvider{nullptr, &Succeed, &Succeed, &Nothing, &Nothing};
}
} // namespace XRScriptTest
