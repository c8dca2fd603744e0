// The fake plug-in's providers of the XR kinds, loaded from a scratch bundle as the player loads
// them, driven through the frame's XR lists.
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestScripts.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace
{
    class XRFakeKindsTests : public XRKindTest::KindFixture
    {
    protected:
        // Set in the constructor because SetUp reads the flag, and gtest constructs the fixture
        // before it calls SetUp.
        XRFakeKindsTests() { m_FakePlugin = true; }

        // Registers no provider, since the plug-in does that itself. Null means the creation
        // failed or gave another type; a failed start is reported as a test failure, but the
        // pointer is still returned.
        template<class Subsystem>
        Subsystem* Started(const char* id)
        {
            Subsystem* subsystem = Create<Subsystem>(id);
            if (subsystem != nullptr)
                EXPECT_EQ(0, subsystem->Start()) << id;
            return subsystem;
        }

        // A side-channel function of the loaded plug-in.
        template<class Function>
        Function* PluginFunction(const char* name)
        {
            // RTLD_NOLOAD yields a handle only if the library is already loaded, so the function
            // found acts on the same globals as the running providers. The dlclose drops just the
            // reference taken here; the symbol stays valid as long as the plug-in itself remains
            // loaded.
            void* library = dlopen(FakePluginPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
            void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
            if (library != nullptr)
                dlclose(library);
            return reinterpret_cast<Function*>(symbol);
        }

        static std::vector<std::string>& Events() { return XRTest::GetRecord().events; }
    };
}

TEST_F(XRFakeKindsTests, TheCameraDeliversTwoTexturesWhoseSizesATestChanges)
{
    TestLogCapture log;
    XRCameraSubsystem* camera = Started<XRCameraSubsystem>("FakeCamera");
    ASSERT_NE(nullptr, camera);
    RunFrame();
    ASSERT_EQ(2u, camera->GetTextureCount());
    EXPECT_EQ(64, camera->GetTexture(0)->GetDataWidth());
    EXPECT_EQ(24, camera->GetTexture(1)->GetDataHeight());
    EXPECT_STREQ("_TextureCbCr", camera->GetTextureDesc(1).propertyName);
    // The plug-in's native pointer must be the resource behind the engine texture's id, not merely
    // be stored in the descriptor.
    EXPECT_EQ(reinterpret_cast<void*>(0xCA1), GfxResourceIDMap::GetResource(camera->GetTexture(1)->GetTextureID()));
    EXPECT_EQ(0.5f, camera->GetAverageBrightness());
    EXPECT_EQ(1, camera->GetTimestamp());
    // Instance ids tell a texture that was kept from one that was made anew, which the sizes alone
    // could not.
    const int32_t first = camera->GetTexture(0)->GetInstanceID();
    const int32_t second = camera->GetTexture(1)->GetInstanceID();

    auto* setSize = PluginFunction<void(uint32_t, uint32_t, uint32_t)>("FakeXRCamera_SetTextureSize");
    ASSERT_NE(nullptr, setSize);
    setSize(1, 16, 8);
    RunFrame();
    // Only texture 1 got a new size, so texture 0 must survive as the same object while texture 1
    // is replaced.
    EXPECT_EQ(first, camera->GetTexture(0)->GetInstanceID());
    EXPECT_NE(second, camera->GetTexture(1)->GetInstanceID());
    EXPECT_EQ(16, camera->GetTexture(1)->GetDataWidth());
    EXPECT_EQ((std::vector<std::string>{"frame", "frame"}), Events());
    // The sizes live in the plug-in library and not in the fixture, so they are put back for a
    // later test in the same process.
    setSize(1, 32, 24);
    EXPECT_EQ(0u, log.Count());
}

TEST_F(XRFakeKindsTests, TheDepthProviderFillsAThousandPoints)
{
    XRDepthSubsystem* depth = Started<XRDepthSubsystem>("FakeDepth");
    ASSERT_NE(nullptr, depth);
    RunFrame();
    // A thousand points of three floats each.
    ASSERT_EQ(3000u, depth->GetPositions().size());
    // Index 3 * 500 + 1 = 1501 is the y of point 500. Together with the last confidence, at index
    // 999, it shows that the arrays are filled through and not just at the start.
    EXPECT_FLOAT_EQ(0.5f, depth->GetPositions()[3 * 500 + 1]);
    EXPECT_FLOAT_EQ(0.999f, depth->GetConfidences()[999]);
    EXPECT_EQ((std::vector<std::string>{"cloud"}), Events());
}

TEST_F(XRFakeKindsTests, TheScriptedPlanesRaiseTheirEventsInOrder)
{
    XRPlaneSubsystem* planes = Started<XRPlaneSubsystem>("FakePlanes");
    ASSERT_NE(nullptr, planes);
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    // The event texts carry the subsystem's number, which is read at run time so that the
    // expectation does not depend on how many subsystems were made before.
    const std::string in = " in " + std::to_string(planes->GetSubsystemNumber());
    EXPECT_EQ((std::vector<std::string>{"added 1" + in + " alignment 1", "added 2" + in + " alignment 2", "updated 1" + in + " alignment 1",
                                        "removed 1" + in + " alignment 1"}),
              Events());
    // Three corners of three floats make 9. Plane 2 is the one still present, as plane 1 was
    // removed; at() would throw if its entry were gone.
    EXPECT_EQ(9u, planes->GetBoundaries().at(XRTrackableId{2, 0}).size()) << "its three points kept";
}

TEST_F(XRFakeKindsTests, ReferencePointsAndTheSessionReportChanges)
{
    XRReferencePointSubsystem* points = Started<XRReferencePointSubsystem>("FakeReferencePoints");
    XRSessionSubsystem* session = Started<XRSessionSubsystem>("FakeSession");
    ASSERT_NE(nullptr, points);
    ASSERT_NE(nullptr, session);
    ConsoleCapture console;
    for (int frame = 0; frame < 4; ++frame)
    {
        RunFrame();
        // RunFrame stops at the update, but the session reads its state only at the point before
        // rendering, so that hook is raised separately. Within a frame the points' events
        // therefore come before the session's.
        XRFrameHooks::Get().RaiseFrameStarted();
    }
    XRFrameHooks::Get().RaisePauseChanged(1);
    XRFrameHooks::Get().RaisePauseChanged(0);
    // Each point line gives the new state and x, then the previous ones. Point 2 moves by 0.01 a
    // frame, so "tracking 2" after x 0.03 places the session's change in the third frame, and x
    // 0.04 belongs to the fourth.
    EXPECT_EQ((std::vector<std::string>{"point 1 state 2 x 0 from 0 x 0 w 1", "point 2 state 2 x 0.01 from 0 x 0 w 1", "point 2 state 2 x 0.02 from 2 x 0.01 w 1",
                                        "point 2 state 2 x 0.03 from 2 x 0.02 w 1", "tracking 2", "point 2 state 2 x 0.04 from 2 x 0.03 w 1"}),
              Events());
    EXPECT_EQ("[XR] FakeSession pause\n[XR] FakeSession resume\n", console.Text());
}

TEST_F(XRFakeKindsTests, MeshingAndRaycastProvidersAnswerThroughTheirEntries)
{
    xr::MeshSubsystem* meshing = Started<xr::MeshSubsystem>("FakeMeshing");
    ASSERT_NE(nullptr, meshing);
    // The provider's entries are called directly here, without frames, so the test supplies the
    // list and the allocator that they fill.
    const XRMeshProvider& provider = meshing->GetProvider();
    XRMeshInfoList list;
    EXPECT_EQ(0, provider.operationA(meshing->GetHandle(), provider.userData, &list));
    ASSERT_EQ(2u, list.infos.size());
    EXPECT_EQ(2u, list.infos[1].meshId.subId1);
    TrelmXRMeshDataAllocator allocator(kMemVR);
    EXPECT_EQ(0, provider.operationB(meshing->GetHandle(), provider.userData, &allocator));
    EXPECT_EQ(3u, allocator.GetWorking().vertexCount);
    // Float 6 is the x of the third vertex (2 * 3 + 0), the last of the three.
    EXPECT_EQ(2.0f, allocator.GetWorking().positions[6]);
    auto* setCounts = PluginFunction<void(uint32_t, uint64_t, uint64_t)>("FakeXRMeshing_SetCounts");
    ASSERT_NE(nullptr, setCounts);
    // At 12 bytes of position a vertex, 2^62 vertices need 3 * 2^64 bytes, which is 0 in 64 bits.
    // An unchecked product would look like a tiny request.
    setCounts(1, uint64_t(1) << 62, 0);
    EXPECT_EQ(1, provider.operationB(meshing->GetHandle(), provider.userData, &allocator)) << "a wrapping size is refused";
    // The counts are the library's state too, so they return to the 3 that the first call
    // delivered.
    setCounts(2, 3, 3);

    XRRaycastSubsystem* raycasts = Started<XRRaycastSubsystem>("FakeRaycast");
    ASSERT_NE(nullptr, raycasts);
    XRRaycastHitList hits;
    // No ray parameters are passed; this provider still answers 0 and leaves the list empty, so
    // success does not imply a hit.
    EXPECT_EQ(0, raycasts->GetProvider().raycast(raycasts->GetHandle(), raycasts->GetProvider().userData, nullptr, &hits));
    EXPECT_TRUE(hits.hits.empty());
}
