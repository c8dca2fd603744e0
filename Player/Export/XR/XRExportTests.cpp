// The XR subsystem manager's internal calls, resolved by their signatures as script code resolves
// them.
#include "Player/Export/XR/XRExport.h"

#include "Modules/XR/XRSubsystemManager.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include "Modules/TrelmAnalytics/TestSupport/RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    typedef void SetHandleCall(ScriptingObjectPtr self, ScriptingObjectPtr subsystem);
    typedef void ReportCall(ScriptingStringPtr id);

    class XRExportTests : public ExportTest::Fixture
    {
    protected:
        // The manager and the analytics slot outlive a test body, so both are reset here. The
        // SetHandle test counts on starting without a manager, and the recorder put in the slot is
        // a local of its test.
        void TearDown() override
        {
            XRSubsystemManager::Destroy();
            SetIAnalytics(nullptr);
            ExportTest::Fixture::TearDown();
        }
    };
}

TEST_F(XRExportTests, SetHandleRefusesAZeroReceiverAndIgnoresOneNamingNoLiveInstance)
{
    SetHandleCall* setHandle = ExportTest::Resolve<SetHandleCall>("TrelmEngine.Experimental.IntegratedSubsystem::SetHandle(TrelmEngine.Experimental.IntegratedSubsystem)");
    ASSERT_NE(nullptr, setHandle);
    ExportTest::NativeHandle* self = static_cast<ExportTest::NativeHandle*>(ExportTest::NativeHandle::StaticClass()->NewObject());
    // A null native pointer is the zero-receiver case; the same object serves as receiver and
    // argument, since the receiver is checked first.
    self->m_Ptr = nullptr;
    ScriptingObjectPtr selfObject = reinterpret_cast<ScriptingObjectPtr>(self);
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { setHandle(selfObject, selfObject); }));

    // A pointer to something that is no live subsystem is never used.
    int notASubsystem = 0;
    self->m_Ptr = &notASubsystem;
    // No manager exists yet, so this call ends at the null manager check.
    EXPECT_EQ("", ExportTest::RaisedBy([&] { setHandle(selfObject, selfObject); }));
    // Creates the manager, so the next call gets past that check and has to search the live
    // subsystems for the pointer.
    XRSubsystemManager::Get();
    EXPECT_EQ("", ExportTest::RaisedBy([&] { setHandle(selfObject, selfObject); }));
}

TEST_F(XRExportTests, ReportSingleSubsystemAnalyticsSendsTheId)
{
    RecordingAnalytics analytics;
    SetIAnalytics(&analytics);
    ReportCall* report = ExportTest::Resolve<ReportCall>("TrelmEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics(System.String)");
    ASSERT_NE(nullptr, report);
    // 11 is the character count of "FakeExample"; the length is passed along with the text.
    report(Scripting::NewStringWithLength("FakeExample", 11));
    // Null stands for a script passing no string; the expected list below shows that it still
    // sends an event, with an empty id.
    report(nullptr);
    EXPECT_EQ((std::vector<std::string>{R"(xrSubsystemInfo {"id":"FakeExample"})", R"(xrSubsystemInfo {"id":""})"}), analytics.events);

    typedef void RebuildCall();
    RebuildCall* rebuild = ExportTest::Resolve<RebuildCall>("TrelmEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap()");
    ASSERT_NE(nullptr, rebuild);
    // This test has not touched the manager before, so finding one afterwards shows that the
    // rebuild itself made it.
    rebuild();
    EXPECT_NE(nullptr, XRSubsystemManager::GetIfCreated()) << "the call makes the manager when needed";
}

TEST_F(XRExportTests, XRSettingsEnabledAsksTheCurrentDevice)
{
    typedef bool EnabledCall();
    EnabledCall* enabled = ExportTest::Resolve<EnabledCall>("TrelmEngine.XR.XRSettings::get_enabled()");
    ASSERT_NE(nullptr, enabled);
    EXPECT_FALSE(enabled()) << "no device";
    class EnabledDevice final : public IVRDevice
    {
    public:
        bool IsEnabled() const override { return true; }
    } device;
    // The getter is resolved once and asked twice, so its answer has to follow the device slot at
    // call time instead of a value kept from the first call.
    SetIVRDevice(&device);
    EXPECT_TRUE(enabled());
    // The device is a local of this test, so the slot is emptied before it goes out of scope.
    SetIVRDevice(nullptr);
}
