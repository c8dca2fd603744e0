// The script mirrors through the native subsystem manager: descriptors announced by a reload of
// plug-in manifests, subsystems created and bound, the events of a camera and a session raised
// through the XR invokers, and handlers that destroy their subsystem or reload.
#include "Modules/XR/XRLibrary.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/XR/SubsystemLists.h"
#include "Scripts/Engine/XR/SubsystemManager.h"
#include "Scripts/Engine/XR/XRScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace E = TrelmEngine::Experimental;
namespace X = TrelmEngine::Experimental::XR;
using E::Internal_SubsystemDescriptors;
using E::Internal_SubsystemInstances;
using XRScriptTest::GetHeard;

// Reports success without opening anything and leaves the second argument untouched, so the
// manifest can name a FakeXR library that does not exist on disk.
bool AcceptAnyLibrary(const char*, void**)
{
    return true;
}

template<class T>
T* As(ScriptingObjectPtr object)
{
    return reinterpret_cast<T*>(object);
}

// Gives every test a folder with one plug-in manifest, a new native manager and emptied script
// lists. These states are static and outlive a test, so SetUp clears what an earlier test may have
// left and TearDown withdraws what this one installed. Nothing is loaded yet when SetUp ends: a
// test calls ReloadPlugins first, then Create.
class XRSubsystemScriptTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/xr-scripts-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        std::filesystem::create_directories(m_Folder + "/TrelmSubsystems/fake");
        // The stream is a temporary that closes at the end of the statement, so the manifest is
        // completely written before a reload reads it. Its one camera and one session become
        // descriptors 0 and 1, the indexes the tests pass to Create.
        std::ofstream(m_Folder + "/TrelmSubsystems/fake/TrelmSubsystemsManifest.json")
            << R"({"name": "FakeXR", "libraryName": "FakeXR", "cameras": [{"id": "FakeCamera"}], "sessions": [{"id": "FakeSession"}]})";
        // The manifests are read through the engine's file system.
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        // A file system may already exist when other tests share the process. The flag remembers
        // who created it, so TearDown releases only one made here.
        if (m_OwnsFileSystem)
            CreateFileSystem();
        XRLibrary::SetLoader(&AcceptAnyLibrary);
        Internal_SubsystemInstances::Internal_ClearManagedInstances();
        Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
        // Also drops the action set by an earlier test, whose lambda captured locals by reference
        // that no longer exist.
        GetHeard() = XRScriptTest::Heard{};
        XRSubsystemManager::Destroy();
        XRScriptTest::RegisterTestKinds();
        // Has to follow Destroy, as the folder is set on the manager the test will use, and has to
        // come before the first ReloadPlugins, which looks for manifests there.
        Manager().SetDataFolder(m_Folder.c_str());
        E::SubsystemManager::AddReloadStarted(XRScriptTest::ReloadStartedHandler());
        E::SubsystemManager::AddReloadCompleted(XRScriptTest::ReloadCompletedHandler());
    }
    void TearDown() override
    {
        // The script events are static and would keep these handlers after the test; the next
        // SetUp adds them again, so a reload could then be recorded twice.
        E::SubsystemManager::RemoveReloadStarted(XRScriptTest::ReloadStartedHandler());
        E::SubsystemManager::RemoveReloadCompleted(XRScriptTest::ReloadCompletedHandler());
        XRSubsystemManager::Destroy();
        Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
        XRLibrary::SetLoader(nullptr);
        if (m_OwnsFileSystem)
            ReleaseFileSystem();
        std::filesystem::remove_all(m_Folder);
    }

    // Asks for the manager on every call. SetUp and TearDown destroy it, so a stored reference
    // would dangle.
    XRSubsystemManager& Manager() { return XRSubsystemManager::Get(); }

    // The descriptor's subsystem made, with the succeeding provider registered for it first.
    XRSubsystem* Create(size_t index)
    {
        // A failed reload leaves fewer descriptors than expected; null lets the test fail on its
        // own assertion instead of reading past the end.
        if (index >= Manager().GetDescriptors().size())
            return nullptr;
        XRSubsystemDescriptor* descriptor = Manager().GetDescriptors()[index];
        const XRLifecycleProvider provider = XRScriptTest::SucceedingProvider();
        // The plug-in name has to be the one in the manifest, and the id is taken from the
        // descriptor: FakeCamera for index 0, FakeSession for index 1. Zero means the registration
        // was accepted.
        EXPECT_EQ(0, XRRegisterLifecycleProvider("FakeXR", descriptor->id.c_str(), &provider));
        return Manager().CreateSubsystem(descriptor);
    }

    static Tarnix::List<E::IntegratedSubsystemDescriptor*>& Descriptors() { return *Internal_SubsystemDescriptors::s_IntegratedDescriptors; }
    static Tarnix::List<Tarnix::Object*>& Instances() { return *Internal_SubsystemInstances::s_IntegratedInstances; }

    std::string m_Folder;
    bool m_OwnsFileSystem = false;
};

TEST_F(XRSubsystemScriptTests, AReloadAnnouncesOneDescriptorPerKindOfItsSlotsClass)
{
    Manager().ReloadPlugins();
    EXPECT_EQ((std::vector<std::string>{"reloadStarted", "reloadCompleted"}), GetHeard().events);
    ASSERT_EQ(2u, Manager().GetDescriptors().size());
    ASSERT_EQ(2, Descriptors().Count());
    // In manifest order, cameras before sessions, so slots[i] belongs to descriptor i in both the
    // native and the script list.
    const size_t slots[] = {XRScriptingClassSlot::kXRCameraSubsystemDescriptor, XRScriptingClassSlot::kXRSessionSubsystemDescriptor};
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Manager().GetDescriptors()[i], Descriptors()[i]->m_Ptr);
        EXPECT_EQ(reinterpret_cast<Tarnix::Class*>(GetXRScriptingClasses().GetClass(slots[i])), Descriptors()[i]->GetClass());
    }
    EXPECT_EQ(X::XRCameraSubsystemDescriptor::StaticClass(), Descriptors()[0]->GetClass());
    EXPECT_TRUE(Descriptors()[0]->GetClass()->HasParent(E::IntegratedSubsystemDescriptor::StaticClass()));
    // The number after the backtick counts the type parameters. The descriptor's parent is closed
    // over the subsystem class and the subsystem's parent over the descriptor class, so each leads
    // to the other. The plain IntegratedSubsystemDescriptor is found further up the chain, which
    // is why the line before uses HasParent.
    EXPECT_STREQ("TrelmEngine.Experimental.IntegratedSubsystemDescriptor`1<TrelmEngine.Experimental.XR.XRCameraSubsystem>",
                 Descriptors()[0]->GetClass()->GetParent()->GetFullName());
    EXPECT_STREQ("TrelmEngine.Experimental.IntegratedSubsystem`1<TrelmEngine.Experimental.XR.XRCameraSubsystemDescriptor>",
                 X::XRCameraSubsystem::StaticClass()->GetParent()->GetFullName());

    // A second reload: the old objects keep zero pointers, new ones are announced.
    E::IntegratedSubsystemDescriptor* old = Descriptors()[0];
    GetHeard().events.clear();
    Manager().ReloadPlugins();
    EXPECT_EQ((std::vector<std::string>{"reloadStarted", "reloadCompleted"}), GetHeard().events);
    // A script may still hold the old object after the list has dropped it. It must then see a
    // null pointer and not the address of a native descriptor that the reload discarded.
    EXPECT_EQ(nullptr, old->m_Ptr);
    ASSERT_EQ(2, Descriptors().Count());
    EXPECT_NE(old, Descriptors()[0]);
    EXPECT_EQ(Manager().GetDescriptors()[0], Descriptors()[0]->m_Ptr);
}

TEST_F(XRSubsystemScriptTests, CreatedSubsystemsAreBoundAndRaiseTheirEventsInScripts)
{
    Manager().ReloadPlugins();
    XRSubsystem* camera = Create(0);
    XRSubsystem* session = Create(1);
    ASSERT_NE(nullptr, camera);
    ASSERT_NE(nullptr, session);
    // The script list follows the order of creation, so the camera is at 0 and the session at 1.
    // The casts below are unchecked; the GetClass comparisons after them confirm the types.
    ASSERT_EQ(2, Instances().Count());
    auto* cameraObject = static_cast<X::XRCameraSubsystem*>(Instances()[0]);
    auto* sessionObject = static_cast<X::XRSessionSubsystem*>(Instances()[1]);
    EXPECT_EQ(X::XRCameraSubsystem::StaticClass(), cameraObject->GetClass());
    EXPECT_EQ(X::XRSessionSubsystem::StaticClass(), sessionObject->GetClass());
    EXPECT_EQ(camera, cameraObject->m_Ptr);
    // The binding has to hold in both directions: m_Ptr leads from script to native,
    // GetScriptObject from native to script. The invokers below depend on the second.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(cameraObject), camera->GetScriptObject()) << "SetHandle bound the native instance";
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(sessionObject), session->GetScriptObject());

    GetHeard().events.clear();
    Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(camera->GetScriptObject(), nullptr);
    EXPECT_TRUE(GetHeard().events.empty()) << "no handler: nothing";
    cameraObject->AddFrameReceived(XRScriptTest::FrameHandler());
    sessionObject->AddTrackingStateChanged(XRScriptTest::SessionHandler());
    Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(camera->GetScriptObject(), nullptr);
    EXPECT_EQ(cameraObject, GetHeard().subsystem);
    // The state crosses the native boundary as a plain integer: the 2 given here has to arrive in
    // the handler's arguments and be recorded as 2.
    Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(session->GetScriptObject(), 2, nullptr);
    EXPECT_EQ(sessionObject, GetHeard().subsystem);
    EXPECT_EQ(2, GetHeard().state);
    EXPECT_EQ((std::vector<std::string>{"FrameReceived", "TrackingStateChanged"}), GetHeard().events);
}

TEST_F(XRSubsystemScriptTests, AHandlerMayDestroyItsSubsystemOrReload)
{
    Manager().ReloadPlugins();
    XRSubsystem* camera = Create(0);
    XRSubsystem* session = Create(1);
    ASSERT_NE(nullptr, session);
    auto* cameraObject = static_cast<X::XRCameraSubsystem*>(Instances()[0]);
    auto* sessionObject = static_cast<X::XRSessionSubsystem*>(Instances()[1]);
    cameraObject->AddFrameReceived(XRScriptTest::FrameHandler());
    sessionObject->AddTrackingStateChanged(XRScriptTest::SessionHandler());

    // The test handler runs this action while the event is still being delivered, so the camera is
    // destroyed inside its own call.
    GetHeard().action = [&] { Manager().DestroySubsystem(camera); };
    Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(reinterpret_cast<ScriptingObjectPtr>(cameraObject), nullptr);
    // The script object outlives the native one. It is read through the pointer taken earlier,
    // because the list no longer contains it.
    EXPECT_EQ(nullptr, cameraObject->m_Ptr) << "withdrawn by its pointer";
    ASSERT_EQ(1, Instances().Count());
    // Removing the camera moves the session from index 1 to index 0.
    EXPECT_EQ(sessionObject, Instances()[0]);
    EXPECT_EQ(1u, Manager().GetSubsystems().size());

    GetHeard().events.clear();
    // Replaces the destroying action before the session event is raised; otherwise the session's
    // handler would run it again on a camera that is already gone.
    GetHeard().action = [&] { Manager().ReloadPlugins(); };
    Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(reinterpret_cast<ScriptingObjectPtr>(sessionObject), 1, nullptr);
    // The state change is recorded first and the reload events after it, which shows that the
    // reload ran nested within the handler.
    EXPECT_EQ((std::vector<std::string>{"TrackingStateChanged", "reloadStarted", "reloadCompleted"}), GetHeard().events);
    EXPECT_EQ(nullptr, sessionObject->m_Ptr);
    EXPECT_EQ(0, Instances().Count());
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    // A reload removes the subsystems but announces the descriptors anew: no instances are left,
    // yet there are two descriptors again.
    EXPECT_EQ(2, Descriptors().Count());
}
} // namespace
