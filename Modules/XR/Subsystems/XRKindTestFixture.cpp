/*
 * Builds and tears down the world in which the kinds' tests run. SetUp registers the kinds, puts a
 * manifest in the scratch folder and reloads the manager, with either an accepted but nonexistent
 * library or the real fake plug-in behind it. CreateSubsystem then finds a descriptor by id and
 * binds a managed object, which m_Managed keeps alive until TearDown. The manager, hooks, device
 * and script record are process-wide, so TearDown resets them in an order that lets the subsystems
 * go first.
 */
#include "Modules/XR/Subsystems/XRKindTestFixture.h"

#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRFakePluginTestSupport.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRLibrary.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Modules/XR/XRTestTypes.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Tarnix/Class.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace XRKindTest
{
namespace
{
    // Reports success for whatever name it is given and leaves the out pointer alone, so the
    // manifest's library "Kinds" counts as loaded although no such file exists.
    bool AcceptingLoader(const char*, void**) { return true; }
    // Must list the same ids as the manifest written in SetUp, since each gets its lifecycle
    // provider by name. A new kind needs an entry in both.
    const char* const kIds[] = {"example", "camera", "depth", "meshing", "planes", "raycasts", "points", "session"};

    // The demo bundle's descriptors of the fake plug-in's kinds.
    const char kFakeManifest[] = R"({"name": "FakeXR", "version": "1.0", "libraryName": "FakeXR", "cameras": [{"id": "FakeCamera"}],
        "depths": [{"id": "FakeDepth"}], "meshings": [{"id": "FakeMeshing"}], "planes": [{"id": "FakePlanes"}],
        "raycasts": [{"id": "FakeRaycast"}], "referencePoints": [{"id": "FakeReferencePoints"}], "sessions": [{"id": "FakeSession"}]})";
}

std::string KindFixture::FakePluginPath() const
{
    // Has to name the very file the player code loads, because tests use this path to find the
    // library already in memory.
    return m_Scratch / "Frameworks/libFakeXR.so";
}

void KindFixture::SetUp()
{
    FileSystemTest::SetUp();
    SetGfxDevice(&m_Gfx);
    // The script and the record are shared by all tests in the process, so each test starts from
    // fresh ones.
    XRTest::Script() = XRTest::ProviderScript();
    XRTest::GetRecord() = XRTest::Record();
    // With the fake plug-in the real loader stays in place, as there is an actual library to open.
    if (!m_FakePlugin)
        XRLibrary::SetLoader(&AcceptingLoader);
    // The kinds come before the reload below: a manifest section such as "sessions" is matched to
    // a kind by its manifest key.
    RegisterXRExampleKind();
    RegisterXRCameraKind();
    RegisterXRDepthKind();
    RegisterXRMeshKind();
    RegisterXRPlaneKind();
    RegisterXRRaycastKind();
    RegisterXRReferencePointKind();
    RegisterXRSessionKind();
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    if (m_FakePlugin)
    {
        XRTest::MakeFakePluginBundle(m_Scratch, kFakeManifest);
        XRTrace::RegisterInterface();
        XRStats::RegisterInterface();
        manager.SetDataFolder((m_Scratch / "Data").c_str());
        manager.PublishInterfacesAndReload();
        // The plug-in registers its own lifecycle providers when loaded, so the manual
        // registration below is for the other mode only.
        return;
    }
    m_Scratch.MakeFolder("TrelmSubsystems");
    m_Scratch.MakeFolder("TrelmSubsystems/kinds");
    m_Scratch.Write("TrelmSubsystems/kinds/TrelmSubsystemsManifest.json",
                    R"({"name": "Kinds", "libraryName": "Kinds", "examples": [{"id": "example", "stereoscopicBackbuffer": true}],
                        "cameras": [{"id": "camera", "providesDisplayMatrix": true, "providesTimestamp": true}],
                        "depths": [{"id": "depth", "supportsFeaturePoints": true}], "meshings": [{"id": "meshing"}],
                        "planes": [{"id": "planes"}], "raycasts": [{"id": "raycasts"}], "referencePoints": [{"id": "points"}],
                        "sessions": [{"id": "session"}]})");
    manager.SetDataFolder(m_Scratch.Path().c_str());
    manager.PublishInterfacesAndReload();
    for (const char* id : kIds)
    {
        const XRLifecycleProvider lifecycle = XRTest::MakeProvider();
        // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown.
        ASSERT_EQ(0, XRRegisterLifecycleProvider("Kinds", id, &lifecycle)) << id;
    }
}

void KindFixture::TearDown()
{
    {
        // The fake plug-in traces its providers' stops.
        ConsoleCapture quiet;
        // Subsystems go while the hooks, their managed objects and the graphics device are all
        // still there, since stopping them may use each of these.
        XRSubsystemManager::Destroy();
    }
    XRFrameHooks::Destroy();
    for (ScriptingGCHandle* handle : m_Managed)
    {
        // Released only now, so that no live subsystem is left with a script object the collector
        // could free.
        handle->ReleaseAndClear();
        delete handle;
    }
    m_Managed.clear();
    // Reset after the subsystems are gone, so that whatever their end recorded is dropped, along
    // with an action that may have captured the test and its pointers.
    XRTest::GetRecord() = XRTest::Record();
    XRLibrary::SetLoader(nullptr);
    if (m_FakePlugin)
    {
        XRStats::Destroy();
        unsetenv("TRELM_BUNDLE_PATH");
        FoundationPathsOverride::Reset();
    }
    // m_Gfx is a member of the fixture and dies with it, so it must not stay the current device.
    SetGfxDevice(nullptr);
    FileSystemTest::TearDown();
}

XRSubsystem* KindFixture::CreateSubsystem(const char* id)
{
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    for (XRSubsystemDescriptor* descriptor : manager.GetDescriptors())
        if (descriptor->id == id)
        {
            XRSubsystem* subsystem = manager.CreateSubsystem(descriptor);
            if (subsystem == nullptr)
                return nullptr;
            ScriptingClassPtr klass = GetXRScriptingClasses().GetClass(subsystem->GetSubsystemClassEntry());
            // A kind without a scripting class still yields a working subsystem, just with no
            // script object bound.
            if (klass != nullptr)
            {
                ScriptingGCHandle* handle = new ScriptingGCHandle();
                // The new object goes straight into a strong handle and is read back from it, so
                // it is rooted before the subsystem gets to see it.
                handle->AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(reinterpret_cast<Tarnix::Class*>(klass)->NewObject()));
                subsystem->SetScriptObject(handle->GetTarget());
                // The fixture owns the handle from here. Destroying the subsystem in a test does
                // not release it; TearDown does.
                m_Managed.push_back(handle);
            }
            return subsystem;
        }
    return nullptr;
}

void KindFixture::Destroy(XRSubsystem* subsystem)
{
    XRSubsystemManager::Get().DestroySubsystem(subsystem);
}

void KindFixture::RunFrame()
{
    // Raises no frame start, so a test that needs the step before rendering raises that hook
    // itself.
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.RaiseEarlyUpdate();
    hooks.RaiseUpdate();
}
}
