/*
 * Checks the table of managed XR classes and the native calls that go through it. The first two
 * tests read the table itself: which entries are filled, what is logged for the missing ones, and
 * which slots belong to which subsystem kind. The others call invokers and then read XRTest's
 * shared record, which tells what reached the managed side. The fixture resets that record around
 * every test, and a TestLogCapture must be alive before the code whose messages it counts.
 */
#include "Modules/XR/XRScriptingClasses.h"

#include "Modules/VR/VRScriptingClasses.h"
#include "Modules/XR/Subsystems/Planes/XRBoundedPlane.h"
#include "Modules/XR/XRTestScripts.h"
#include "Platform/Tarnix/Class.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace XRScriptingClassSlot;

namespace
{
    // A native subsystem as the XR framework keeps it: its managed counterpart behind a handle.
    struct NativeTestSubsystem
    {
        ScriptingGCHandle managed;
    };

    class XRScriptingClassesTests : public ::testing::Test
    {
    protected:
        // Call counts add up in the shared record, so a test that expects exactly 2 calls needs to
        // start from an empty one.
        void SetUp() override { XRTest::GetRecord() = XRTest::Record(); }
        // A raising record left behind would make other fixtures' managed calls raise.
        void TearDown() override { XRTest::GetRecord() = XRTest::Record(); }
    };
}

TEST_F(XRScriptingClassesTests, TheTableLogsEachMissingRequiredEntryOnceAndFillsTheRest)
{
    TestLogCapture log;
    // Missing entries are reported while the table is being filled. Dropping a table that an
    // earlier test may have filled makes the next line fill it again while the log is listening.
    CleanupXRScriptingClasses();
    const ScriptingClassTable& table = GetXRScriptingClasses();
    ASSERT_EQ(62u, table.GetCount());
    ASSERT_NE(nullptr, table.GetSlots());
    // An ASSERT, because the lines below index both messages and would read past the end of a
    // shorter list.
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Unable to find method Internal_AddDescriptor in [TrelmEngine.XRModule.dll]TrelmEngine.Experimental.Internal_SubsystemDescriptors",
              log.Messages()[0]);
    EXPECT_EQ("Unable to find type [TrelmEngine.XRModule.dll]TrelmEngine.XR.Bone", log.Messages()[1]);
    EXPECT_EQ(nullptr, table.GetSlots()[kInternal_SubsystemDescriptors_Internal_AddDescriptor]);
    EXPECT_EQ(nullptr, table.GetSlots()[kBone]);
    // Optional classes the image lacks are silent.
    EXPECT_EQ(nullptr, table.GetSlots()[kXRInputSubsystem]);
    EXPECT_NE(nullptr, table.GetSlots()[kXRCameraSubsystem]);
    EXPECT_NE(nullptr, table.GetSlots()[kInputTracking_InvokeTrackingEvent]);

    int required = 0;
    for (size_t i = 0; i < table.GetCount(); ++i)
        required += table.GetEntry(i).required ? 1 : 0;
    // 25 of the 62 entries are required, and two of those are missing here, which accounts for the
    // two messages above.
    EXPECT_EQ(25, required);
}

TEST_F(XRScriptingClassesTests, EachNativeKindNamesTheSlotsOfItsManagedClasses)
{
    // Rows are compared by index with kXRSubsystemKindSlots, so they stand in the same order. The
    // loop runs to kXRSubsystemKindCount, so a new kind needs its row here too, or the loop reads
    // past this array.
    const struct
    {
        const char* kind;
        size_t instance, descriptor;
    } expected[] = { { "XRCameraSubsystem", 23, 25 }, { "XRDepthSubsystem", 26, 28 },         { "XRDisplaySubsystem", 29, 31 },
                     { "XRExampleSubsystem", 32, 33 }, { "XRInputSubsystem", 34, 35 },        { "xr::MeshSubsystem", 36, 38 },
                     { "XRPlaneSubsystem", 39, 43 },   { "XRRaycastSubsystem", 45, 46 },      { "XRReferencePointSubsystem", 47, 49 },
                     { "XRSessionSubsystem", 50, 52 } };
    const ScriptingClassTable& table = GetXRScriptingClasses();
    for (size_t i = 0; i < kXRSubsystemKindCount; ++i)
    {
        EXPECT_STREQ(expected[i].kind, kXRSubsystemKindSlots[i].kind);
        EXPECT_EQ(expected[i].instance, kXRSubsystemKindSlots[i].instanceSlot) << expected[i].kind;
        EXPECT_EQ(expected[i].descriptor, kXRSubsystemKindSlots[i].descriptorSlot) << expected[i].kind;
        // Method entries share the table with class entries, so a number that is off by one could
        // still land on a filled slot. Checking the entry's kind catches that.
        EXPECT_EQ(ScriptingClassTableEntry::kClass, table.GetEntry(kXRSubsystemKindSlots[i].instanceSlot).kind);
        EXPECT_EQ(ScriptingClassTableEntry::kClass, table.GetEntry(kXRSubsystemKindSlots[i].descriptorSlot).kind);
    }
}

TEST_F(XRScriptingClassesTests, InstanceInvokersReachTheManagedObjectOfANativeSubsystem)
{
    TestLogCapture log;
    NativeTestSubsystem camera;
    // The strong handle keeps the managed object alive for the whole test. It pairs with the
    // ReleaseAndClear at the end.
    camera.managed.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(XRTest::NewCameraSubsystem()));
    // With no exception slot given, a managed exception would be logged. The count of 0 messages
    // at the end therefore also shows that neither call raised.
    Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(&camera, camera.managed.GetTarget(), nullptr);
    EXPECT_EQ(&camera, XRTest::GetRecord().native);
    EXPECT_EQ(reinterpret_cast<Tarnix::Object*>(camera.managed.GetTarget()), XRTest::GetRecord().managed);

    Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(camera.managed.GetTarget(), nullptr);
    EXPECT_EQ(reinterpret_cast<Tarnix::Object*>(camera.managed.GetTarget()), XRTest::GetRecord().target);
    // Two calls: the initialisation and the frame event. The record is not reset between them.
    EXPECT_EQ(2, XRTest::GetRecord().calls);
    EXPECT_EQ(0u, log.Count());
    camera.managed.ReleaseAndClear();
}

TEST_F(XRScriptingClassesTests, ExceptionsGoToTheSlotOrAreLoggedOnce)
{
    NativeTestSubsystem camera;
    camera.managed.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(XRTest::NewCameraSubsystem()));
    // From here on a recorded managed call raises, in all three blocks below.
    XRTest::GetRecord().raise = true;
    {
        TestLogCapture log;
        // With a slot to write to, the exception is handed to the caller and the log stays empty.
        // The next block passes null instead, and the same kind of exception becomes one message.
        ScriptingExceptionPtr exception = nullptr;
        Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(camera.managed.GetTarget(), &exception);
        EXPECT_NE(nullptr, exception);
        EXPECT_EQ(0u, log.Count());
    }
    {
        TestLogCapture log;
        Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances(nullptr);
        EXPECT_EQ(1u, log.Count());
    }
    {
        // A placeholder method (the script API not built) is not called at all.
        TestLogCapture log;
        // The record still asks for a raise, so a call that did reach managed code would have
        // logged a message, as in the block above.
        Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted(nullptr);
        EXPECT_EQ(0u, log.Count());
    }
    camera.managed.ReleaseAndClear();
}

TEST_F(XRScriptingClassesTests, RecordsArePassedByTheCallersAddress)
{
    TestLogCapture log;
    const ScriptingClassTable& table = GetXRScriptingClasses();
    ScriptingGCHandle plane;
    plane.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(reinterpret_cast<Tarnix::Class*>(table.GetClass(kXRPlaneSubsystem))->NewObject()));
    XRBoundedPlane record = {};
    // These three values come back in the event text below: id 5, subsystem 3, alignment 2.
    record.id.subId1 = 5;
    record.subsystemNumber = 3;
    record.alignment = 2;
    Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent(plane.GetTarget(), &record, nullptr);
    // The addresses are compared, not the contents: managed code receives the caller's own record
    // without a copy, so the record has to live until the call returns.
    EXPECT_EQ(&record, XRTest::GetRecord().planeAddress);
    EXPECT_EQ((std::vector<std::string>{ "added 5 in 3 alignment 2" }), XRTest::GetRecord().events);

    ScriptingGCHandle session;
    session.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(reinterpret_cast<Tarnix::Class*>(table.GetClass(kXRSessionSubsystem))->NewObject()));
    // Unlike the plane record, the state travels as a plain value, and the 2 is read back below.
    Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(session.GetTarget(), 2, nullptr);
    EXPECT_EQ(2, XRTest::GetRecord().trackingState);
    EXPECT_EQ(reinterpret_cast<Tarnix::Object*>(session.GetTarget()), XRTest::GetRecord().target);
    EXPECT_EQ(0u, log.Count());
    plane.ReleaseAndClear();
    session.ReleaseAndClear();
}

TEST_F(XRScriptingClassesTests, TheVRDeviceLoadedCallPassesTheDeviceName)
{
    TestLogCapture log;
    // The VR call has a table of its own with a single entry, apart from the 62 of the XR table.
    ASSERT_EQ(1u, GetVRScriptingClasses().GetCount());
    InvokeVRDeviceLoaded(core::string("stereo headset"));
    EXPECT_EQ("stereo headset", XRTest::GetRecord().deviceName);
    EXPECT_EQ(1, XRTest::GetRecord().calls);
    EXPECT_EQ(0u, log.Count());
}
