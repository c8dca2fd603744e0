// The XR script API's lists and values: standalone descriptors added once, instances removed by
// a shared pointer and cleared, the tracking events by type, and the values' equality, hashes
// and text forms.
#include "Modules/TrelmAnalytics/TestSupport/RecordingAnalytics.h"
#include "Modules/VR/VRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/XR/MeshValues.h"
#include "Scripts/Engine/XR/SubsystemLists.h"
#include "Scripts/Engine/XR/XRScriptTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
namespace E = TrelmEngine::Experimental;
namespace X = TrelmEngine::Experimental::XR;
namespace XR = TrelmEngine::XR;
using E::Internal_SubsystemDescriptors;
using E::Internal_SubsystemInstances;
using ScriptingTest::RaisedClass;
using XRScriptTest::GetHeard;

// Makes a script object from its class and casts it without a check; the type asked for is the
// class that is instantiated.
template<class T>
T* New()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}

// Each test starts with empty subsystem lists, an empty event record and its own analytics
// recorder, because the lists and the record are static and would otherwise carry over.
class XRScriptTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetIAnalytics(&m_Analytics);
        Internal_SubsystemInstances::Internal_ClearManagedInstances();
        Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
        // Clearing the managed descriptors leaves the standalone ones in place, so they are
        // emptied separately.
        Internal_SubsystemDescriptors::s_StandaloneDescriptors->Clear();
        // Events recorded while the lists were being cleared do not count towards the test.
        m_Analytics.events.clear();
        GetHeard() = XRScriptTest::Heard{};
    }
    void TearDown() override
    {
        Internal_SubsystemInstances::Internal_ClearManagedInstances();
        XRSubsystemManager::Destroy();
        // The recorder is a member of the fixture, so the global pointer to it is dropped before
        // the fixture goes away, and after the manager is destroyed.
        SetIAnalytics(nullptr);
    }

    RecordingAnalytics m_Analytics;
};

// Adding returns true when the descriptor was not yet listed, and only such an addition is
// reported to analytics.
TEST_F(XRScriptTests, AStandaloneDescriptorIsAddedAndReportedOnce)
{
    E::StandaloneSubsystemDescriptor* descriptor = New<E::StandaloneSubsystemDescriptor>();
    descriptor->id = Tarnix::String::New("ScriptCamera");
    EXPECT_TRUE(Internal_SubsystemDescriptors::Internal_AddDescriptor(descriptor));
    EXPECT_FALSE(Internal_SubsystemDescriptors::Internal_AddDescriptor(descriptor));
    // The twin shares the first descriptor's id string but is another object, so it counts as new.
    E::StandaloneSubsystemDescriptor* twin = New<E::StandaloneSubsystemDescriptor>();
    twin->id = descriptor->id;
    EXPECT_TRUE(Internal_SubsystemDescriptors::Internal_AddDescriptor(twin)) << "listed by reference, not by id";
    EXPECT_EQ(2, Internal_SubsystemDescriptors::s_StandaloneDescriptors->Count());
    // Three calls give two reports: the refused repeat sends none.
    EXPECT_EQ((std::vector<std::string>{R"(xrSubsystemInfo {"id":"ScriptCamera"})", R"(xrSubsystemInfo {"id":"ScriptCamera"})"}), m_Analytics.events);

    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), RaisedClass([] { Internal_SubsystemDescriptors::Internal_AddDescriptor(nullptr); }));
    EXPECT_EQ(2, Internal_SubsystemDescriptors::s_StandaloneDescriptors->Count()) << "nothing listed for a null descriptor";
}

// Follows the native pointer of an instance from initialising through removal and clearing, then
// does the same for descriptors. The integers serve for their addresses alone.
TEST_F(XRScriptTests, InstancesGoByTheirPointerAndClearingLeavesStandaloneDescriptors)
{
    int natives[2] = {};
    X::XRCameraSubsystem* first = New<X::XRCameraSubsystem>();
    X::XRSessionSubsystem* second = New<X::XRSessionSubsystem>();
    X::XRCameraSubsystem* other = New<X::XRCameraSubsystem>();
    Internal_SubsystemInstances::Internal_InitializeManagedInstance(&natives[0], first);
    Internal_SubsystemInstances::Internal_InitializeManagedInstance(&natives[1], other);
    // The third instance takes the first one's pointer, so the list reads first, other, second
    // with pointers 0, 1, 0. Removing by pointer 0 must take entries 0 and 2, which are not
    // adjacent, and keep entry 1.
    Internal_SubsystemInstances::Internal_InitializeManagedInstance(&natives[0], second);
    ASSERT_EQ(3, Internal_SubsystemInstances::s_IntegratedInstances->Count());
    EXPECT_EQ(&natives[0], first->m_Ptr);

    Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(&natives[0]);
    // Asserted rather than expected, since the next line indexes the list.
    ASSERT_EQ(1, Internal_SubsystemInstances::s_IntegratedInstances->Count()) << "both holders of the pointer go";
    EXPECT_EQ(other, (*Internal_SubsystemInstances::s_IntegratedInstances)[0]);
    EXPECT_EQ(nullptr, first->m_Ptr);
    EXPECT_EQ(nullptr, second->m_Ptr);
    EXPECT_EQ(&natives[1], other->m_Ptr);

    // A standalone instance is put straight into its list, without a native pointer. Clearing has
    // to empty both lists and null the pointers of the integrated instances, because scripts may
    // still hold those objects.
    Internal_SubsystemInstances::s_StandaloneInstances->Add(New<X::XRCameraSubsystem>());
    Internal_SubsystemInstances::Internal_ClearManagedInstances();
    EXPECT_EQ(0, Internal_SubsystemInstances::s_IntegratedInstances->Count());
    EXPECT_EQ(0, Internal_SubsystemInstances::s_StandaloneInstances->Count());
    EXPECT_EQ(nullptr, other->m_Ptr);

    E::StandaloneSubsystemDescriptor* standalone = New<E::StandaloneSubsystemDescriptor>();
    standalone->id = Tarnix::String::New("Standalone");
    Internal_SubsystemDescriptors::Internal_AddDescriptor(standalone);
    X::XRCameraSubsystemDescriptor* integrated = New<X::XRCameraSubsystemDescriptor>();
    Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(&natives[1], integrated);
    EXPECT_EQ(&natives[1], integrated->m_Ptr);
    // Unlike instances, descriptors are cleared on the integrated side alone: that list is emptied
    // and its pointers nulled, while the standalone descriptor stays listed.
    Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
    EXPECT_EQ(nullptr, integrated->m_Ptr);
    EXPECT_EQ(0, Internal_SubsystemDescriptors::s_IntegratedDescriptors->Count());
    EXPECT_EQ(1, Internal_SubsystemDescriptors::s_StandaloneDescriptors->Count());
}

// A descriptor passed as an instance, or an instance as a descriptor, raises InvalidCast, and the
// failed instance call leaves nothing in the list.
TEST_F(XRScriptTests, EntriesOfTheWrongClassRaiseInvalidCast)
{
    int native = 0;
    EXPECT_EQ(Tarnix::InvalidCastException::StaticClass(),
              RaisedClass([&] { Internal_SubsystemInstances::Internal_InitializeManagedInstance(&native, New<X::XRCameraSubsystemDescriptor>()); }));
    EXPECT_EQ(Tarnix::InvalidCastException::StaticClass(),
              RaisedClass([&] { Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(&native, New<X::XRCameraSubsystem>()); }));
    EXPECT_EQ(0, Internal_SubsystemInstances::s_IntegratedInstances->Count());

    // The list accepts any object, so a string can be added directly. Both removing and clearing
    // cast the entries they visit and therefore raise on it.
    Internal_SubsystemInstances::s_IntegratedInstances->Add(Tarnix::String::New("no subsystem"));
    EXPECT_EQ(Tarnix::InvalidCastException::StaticClass(), RaisedClass([&] { Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(&native); }));
    EXPECT_EQ(Tarnix::InvalidCastException::StaticClass(), RaisedClass([] { Internal_SubsystemInstances::Internal_ClearManagedInstances(); }));
    // Emptied directly, because TearDown clears the managed instances too and would meet the same
    // string.
    Internal_SubsystemInstances::s_IntegratedInstances->Clear();
}

// Each type number must raise exactly one of the four events, and the order is not alphabetical: 0
// raises C, 1 raises D, 2 raises A and 3 raises B.
TEST_F(XRScriptTests, TrackingEventsByType)
{
    XR::InputTracking::AddTrackingEventA(XRScriptTest::TrackingHandler("TrackingEventA"));
    XR::InputTracking::AddTrackingEventB(XRScriptTest::TrackingHandler("TrackingEventB"));
    XR::InputTracking::AddTrackingEventC(XRScriptTest::TrackingHandler("TrackingEventC"));
    XR::InputTracking::AddTrackingEventD(XRScriptTest::TrackingHandler("TrackingEventD"));
    const struct
    {
        int32_t type;
        const char* event;
    } cases[] = {{0, "TrackingEventC"}, {1, "TrackingEventD"}, {2, "TrackingEventA"}, {3, "TrackingEventB"}};
    for (const auto& c : cases)
    {
        // Emptied for each case, so the comparison also fails if a second event is raised along
        // with the expected one.
        GetHeard().events.clear();
        XR::InputTracking::InvokeTrackingEvent(c.type, 4, 0x1122334455667788ull, true);
        EXPECT_EQ(std::vector<std::string>{c.event}, GetHeard().events) << c.type;
    }
    // Holds the node of the last case. The arguments 4, the identifier and true arrive as type,
    // unique ID and tracked 1.
    const XR::XRNodeState& node = GetHeard().node;
    EXPECT_EQ(4, node.m_Type);
    EXPECT_EQ(1, node.m_Tracked);
    EXPECT_EQ(0x1122334455667788ull, node.m_UniqueID);
    EXPECT_EQ(0, node.m_AvailableFields);
    EXPECT_EQ(0.0f, node.m_Rotation.w) << "every other field zero";

    GetHeard().events.clear();
    // Type 7 lies outside 0 to 3: it raises an ArgumentException that names the number, and no
    // handler is called.
    Tarnix::Exception* raised = ScriptingTest::RaisedException([] { XR::InputTracking::InvokeTrackingEvent(7, 4, 1, true); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ(Tarnix::ArgumentException::StaticClass(), raised->GetClass());
    EXPECT_EQ("Unknown tracking event type: 7", ScriptingTest::Utf8(raised->GetMessage()));
    EXPECT_TRUE(GetHeard().events.empty());

    // The handler is requested again rather than kept, so removal has to match it with the one
    // added earlier. Type 2 then finds no handler and does nothing.
    XR::InputTracking::RemoveTrackingEventA(XRScriptTest::TrackingHandler("TrackingEventA"));
    XR::InputTracking::InvokeTrackingEvent(2, 4, 1, false);
    EXPECT_TRUE(GetHeard().events.empty()) << "no handler: nothing";
    // The events are static, so the remaining handlers are taken off before another test runs.
    XR::InputTracking::RemoveTrackingEventB(XRScriptTest::TrackingHandler("TrackingEventB"));
    XR::InputTracking::RemoveTrackingEventC(XRScriptTest::TrackingHandler("TrackingEventC"));
    XR::InputTracking::RemoveTrackingEventD(XRScriptTest::TrackingHandler("TrackingEventD"));
}

// Covers the value types' equality, hashes and text, including equality with boxed objects.
TEST_F(XRScriptTests, TrackableIdsAndDeviceFeatures)
{
    const X::TrackableId id{1, 2};
    const X::TrackableId same{1, 2};
    EXPECT_TRUE(id.Equals(same));
    // Each half folds to itself here, so the hash is 1 ^ 2 = 3. The halves are combined by XOR, so
    // {2, 1} hashes to 3 as well although it is not equal.
    EXPECT_EQ(3, id.GetHashCode());
    EXPECT_EQ(3, same.GetHashCode());
    EXPECT_FALSE(id.Equals(X::TrackableId{2, 1}));
    // The first half folds to 0x89ABCDEF ^ 0x01234567 = 0x88888888, and XOR with 5 gives
    // 0x8888888D, a negative number as int32_t.
    EXPECT_EQ(static_cast<int32_t>(0x89ABCDEFu ^ 0x01234567u ^ 5u), (X::TrackableId{0x0123456789ABCDEFull, 5}).GetHashCode());
    EXPECT_EQ("0000000000000001-0000000000000002", ScriptingTest::Utf8(id.ToString()));
    // Small values are padded to 16 digits, so the text has the same length for every identifier.
    EXPECT_EQ("FFFFFFFFFFFFFFFF-00000000000000AB", ScriptingTest::Utf8((X::TrackableId{~0ull, 0xAB}).ToString()));
    const X::TrackableId invalid = X::TrackableId::GetInvalidId();
    EXPECT_EQ(0u, invalid.m_SubId1);
    EXPECT_EQ(0u, invalid.m_SubId2);
    EXPECT_TRUE(id.Equals(Tarnix::Box(same)));
    // A null object compares unequal instead of raising.
    EXPECT_FALSE(id.Equals(static_cast<Tarnix::Object*>(nullptr)));

    const XR::Bone bone{5, 1};
    EXPECT_EQ(7, bone.GetHashCode()) << "(1 << 1) ^ 5";
    // The 64-bit field is folded to 1 ^ 2 = 3 and the other field is shifted to 6, so the hash is
    // 5.
    EXPECT_EQ(static_cast<int32_t>((3u << 1) ^ 0x00000001u ^ 0x00000002u), (XR::Hand{0x0000000100000002ull, 3}).GetHashCode());
    EXPECT_TRUE(bone.Equals(Tarnix::Box(XR::Bone{5, 1})));
    // The boxed value holds the same numbers, so the type alone makes it unequal.
    EXPECT_FALSE(bone.Equals(Tarnix::Box(XR::Eyes{5, 1}))) << "another type";
    EXPECT_FALSE(bone.Equals(XR::Bone{5, 2}));
}

// Equality checks the identifier first and stops at the first difference, so whether a null mesh
// raises depends on the identifiers being equal.
TEST_F(XRScriptTests, MeshGenerationResultsCompareInOrderAndFoldTheirHash)
{
    TrelmEngine::Mesh* mesh = New<TrelmEngine::Mesh>();
    TrelmEngine::MeshCollider* collider = New<TrelmEngine::MeshCollider>();
    int natives[2] = {};
    mesh->m_CachedPtr = &natives[0];
    collider->m_CachedPtr = &natives[1];
    const X::MeshGenerationResult result{{1, 2}, mesh, collider, static_cast<X::MeshGenerationStatus>(3), static_cast<X::MeshVertexAttributes>(4)};
    X::MeshGenerationResult copy = result;
    EXPECT_TRUE(result.Equals(copy));
    copy.m_Attributes = static_cast<X::MeshVertexAttributes>(5);
    EXPECT_FALSE(result.Equals(copy));
    copy = result;
    copy.m_Status = static_cast<X::MeshGenerationStatus>(0);
    EXPECT_FALSE(result.Equals(copy));

    X::MeshGenerationResult noMesh = result;
    noMesh.m_Mesh = nullptr;
    X::MeshGenerationResult otherId = noMesh;
    otherId.m_MeshId = X::TrackableId{9, 9};
    EXPECT_FALSE(otherId.Equals(result)) << "the identifier first: the null mesh is not reached";
    // The identifiers are equal here, so the comparison goes on to the null mesh and raises.
    // Hashing needs both mesh and collider and raises when either is null.
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), RaisedClass([&] { noMesh.Equals(result); }));
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), RaisedClass([&] { noMesh.GetHashCode(); }));
    X::MeshGenerationResult noCollider = result;
    noCollider.m_MeshCollider = nullptr;
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), RaisedClass([&] { noCollider.GetHashCode(); }));

    // h * 486187739 + next, wrapping at 32 bits.
    uint32_t expected = 3;
    // The fold starts from 3, the hash of the identifier {1, 2}, and takes mesh, collider, status
    // 3 and attributes 4 in that order. The sum is unsigned because signed overflow is undefined
    // in C++.
    for (uint32_t next : {static_cast<uint32_t>(mesh->GetHashCode()), static_cast<uint32_t>(collider->GetHashCode()), 3u, 4u})
        expected = expected * 486187739u + next;
    EXPECT_EQ(static_cast<int32_t>(expected), result.GetHashCode());
    EXPECT_EQ(486187741, X::MeshGenerationResult::CombineHash(1, 2));
    // 0x7FFFFFFF is 2^31 - 1 and the factor is odd, so the product wraps to 2^31 - 486187739 =
    // 1661295909, and adding 7 gives 1661295916.
    EXPECT_EQ(static_cast<int32_t>(0x7FFFFFFFu * 486187739u + 7u), X::MeshGenerationResult::CombineHash(0x7FFFFFFF, 7));
}

// Two separately created strings with the same text count as the same name, and equal usages must
// then have equal hashes.
TEST_F(XRScriptTests, FeatureUsagesCompareTheirNamesAsText)
{
    const XR::InputFeatureUsage trigger{Tarnix::String::New("Trigger"), 1};
    const XR::InputFeatureUsage again{Tarnix::String::New("Trigger"), 1};
    EXPECT_TRUE(trigger.Equals(again));
    EXPECT_FALSE(trigger.Equals(XR::InputFeatureUsage{trigger.m_Name, 2}));
    // The second field's value 1 enters the hash as 2.
    EXPECT_EQ(trigger.m_Name->GetHashCode() ^ 2, trigger.GetHashCode());
    EXPECT_EQ(trigger.GetHashCode(), again.GetHashCode());
    // Two null names are equal and a null name differs from a real one, but hashing a null name
    // raises.
    const XR::InputFeatureUsage unnamed{nullptr, 1};
    EXPECT_TRUE(unnamed.Equals(XR::InputFeatureUsage{nullptr, 1}));
    EXPECT_FALSE(unnamed.Equals(trigger));
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), RaisedClass([&] { unnamed.GetHashCode(); }));
}

// Checks that the native device notice arrives at a script handler with its name converted, and
// that the enabled setting is read from whichever device is currently set.
TEST_F(XRScriptTests, TheVRModulesNoticeReachesScriptsAndSettingsAskTheDevice)
{
    InvokeVRDeviceLoaded(core::string("FakeHMD"));
    EXPECT_TRUE(GetHeard().events.empty()) << "no handler: nothing";
    XR::XRDevice::AddDeviceLoaded(XRScriptTest::DeviceLoadedHandler());
    InvokeVRDeviceLoaded(core::string("FakeHMD"));
    // Taken off straight away, because the event is static and outlives the test.
    XR::XRDevice::RemoveDeviceLoaded(XRScriptTest::DeviceLoadedHandler());
    EXPECT_EQ(std::vector<std::string>{"DeviceLoaded"}, GetHeard().events);
    EXPECT_EQ("FakeHMD", GetHeard().deviceName);

    EXPECT_FALSE(XR::XRSettings::GetEnabled()) << "no device";
    class EnabledDevice final : public IVRDevice
    {
    public:
        bool IsEnabled() const override { return true; }
    } device;
    SetIVRDevice(&device);
    EXPECT_TRUE(XR::XRSettings::GetEnabled());
    // The device is a local object, so the global pointer is reset before it goes out of scope.
    SetIVRDevice(nullptr);

    // A null completion delegate is skipped; the check is that the call returns without raising.
    X::XRMeshSubsystem::InvokeMeshReadyDelegate(X::MeshGenerationResult{}, nullptr);
}
} // namespace
