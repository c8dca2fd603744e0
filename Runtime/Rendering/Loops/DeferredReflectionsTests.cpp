// Deferred reflections: how a probe's box meets the camera's depth range (quad, volume, near
// crossing), the probes' draw order, and a render on the recording device that makes the
// reflections texture, skips the default quad without a default texture, and adds the texture
// to the light buffer only with a second pass.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Loops/DeferredReflections.h"
#include "Runtime/Rendering/Loops/DeferredTestFixture.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // Supplies the camera stack state that the two render tests install as the current one; the
    // device, the object list and the Make helpers used below come from the base fixture.
    class DeferredReflectionsTests : public DeferredTestFixture
    {
    protected:
        // The body runs before m_Stack is destroyed, so the temporaries go back first and the
        // render manager is no longer left holding a pointer to a stack that is about to die.
        ~DeferredReflectionsTests() override
        {
            m_Stack.ReleaseTemporaries();
            GetRenderManager().SetCurrentCamera(nullptr, nullptr);
        }

        // The instance ID goes into m_ObjectIDs, the list the settings object of a later test
        // joins too. The probe gets no game object, which is enough for comparing draw order.
        ReflectionProbe& MakeProbe(int16_t importance, const Vector3f& size)
        {
            ReflectionProbe& probe = *CreateObjectFromCode<ReflectionProbe>();
            m_ObjectIDs.push_back(probe.GetInstanceID());
            probe.SetImportance(importance);
            probe.SetBoxSize(size);
            return probe;
        }

        // Counts recorded calls equal to the whole string, so an event whose name merely starts
        // with the marker does not count.
        int Events(const char* marker) const
        {
            return int(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), std::string("BeginProfileEvent ") + marker));
        }

        CameraStackRenderingState m_Stack;
    };
}

TEST_F(DeferredReflectionsTests, BoxesAgainstTheDepthRange)
{
    // The camera at the origin looks along +z with near 0.3 and far 100.
    const Vector3f camera(0, 0, 0), view(0, 0, 1);
    struct Case
    {
        const char* what;
        Vector3f center;
        Vector3f extents;
        bool spans, crosses, crossesNear;
    };
    // In the first case the box reaches only z 80, short of the far plane at 100, yet it must
    // count as spanning: half its diagonal, 80 times the root of 3 or about 138.6, does pass the
    // plane. For extents of 2 that half diagonal is about 3.5, which keeps the box at z 20 between
    // both planes.
    const Case cases[] = {
        { "around the camera and past the far plane", Vector3f(0, 0, 0), Vector3f(80, 80, 80), true, true, true },
        { "around the camera only: crosses the near plane", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false, true, true },
        { "ahead, inside the range", Vector3f(0, 0, 20), Vector3f(2, 2, 2), false, false, false },
        { "reaching past the far plane", Vector3f(0, 0, 99), Vector3f(2, 2, 2), false, true, false },
    };
    for (const Case& c : cases)
    {
        // The blend distance is 0 here, so the extents stand alone. The check after the loop uses
        // 3: a box at z 4 with extent 1 begins at z 3, and the blend distance brings that to 0, in
        // front of the near plane at 0.3.
        const ReflectionProbeBoxDepth depth = ClassifyReflectionProbeBox(c.center, c.extents, 0.0f, camera, view, 0.3f, 100.0f);
        EXPECT_EQ(c.spans, depth.spans) << c.what;
        EXPECT_EQ(c.crosses, depth.crosses) << c.what;
        EXPECT_EQ(c.crossesNear, depth.crossesNear) << c.what;
    }
    // The blend distance grows the box.
    EXPECT_TRUE(ClassifyReflectionProbeBox(Vector3f(0, 0, 4), Vector3f(1, 1, 1), 3.0f, camera, view, 0.3f, 100.0f).crossesNear);
}

TEST_F(DeferredReflectionsTests, LowerImportanceFirstThenTheLargerBox)
{
    ReflectionProbe& small = MakeProbe(1, Vector3f(2, 2, 2));
    ReflectionProbe& large = MakeProbe(1, Vector3f(8, 8, 8));
    ReflectionProbe& important = MakeProbe(3, Vector3f(20, 20, 20));
    ReflectionProbe& unimportant = MakeProbe(0, Vector3f(1, 1, 1));
    // The starting order differs from the expected one in every position, so an unsorted list
    // cannot pass.
    std::vector<ReflectionProbe*> probes = { &important, &small, &large, &unimportant };
    std::sort(probes.begin(), probes.end(), ReflectionProbeDrawOrder);
    // Importance 0 comes first, then the two probes of importance 1 with size 8 before size 2,
    // then importance 3, although its box of 20 is the largest.
    EXPECT_EQ((std::vector<ReflectionProbe*>{ &unimportant, &large, &small, &important }), probes);
    EXPECT_FALSE(ReflectionProbeDrawOrder(nullptr, &small)) << "a missing probe counts importance 1 and no size";
    EXPECT_TRUE(ReflectionProbeDrawOrder(&small, nullptr));
}

TEST_F(DeferredReflectionsTests, TheTextureIsMadeAndAddedOnlyWithASecondPass)
{
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(settings.GetInstanceID());
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    BuiltinShaderSettings& setting = settings.GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections);
    // The shader has a single pass: enough to draw probes, but without the second one that adds
    // the texture to the light buffer.
    setting.m_Shader = PPtr<Shader>(&MakeShader({"ALWAYS"}));
    setting.m_Mode = 0;
    EXPECT_EQ(nullptr, GetDeferredReflectionsMaterial()) << "mode 0 switches the reflections off";
    setting.m_Mode = 1;
    Material* material = GetDeferredReflectionsMaterial();
    ASSERT_NE(nullptr, material);

    Camera& camera = MakeCamera("Reflections", Vector3f(0, 0, -10));
    m_Stack.InitForSingleCamera(camera);
    GetRenderManager().SetCurrentCamera(&camera, &m_Stack);
    ProbeSamplingContext probes;
    // Without lightmap and render settings the context has no default reflection texture, which
    // the check on the default quad below relies on.
    probes.Init(nullptr, nullptr);
    DeferredReflectionsSetup setup;
    setup.camera = &camera;
    setup.material = material;
    setup.probes = &probes;
    RenderTexture* texture = RenderDeferredReflections(setup, GetDefaultPassContext());
    ASSERT_NE(nullptr, texture);
    // The result is the stack's own temporary, so the caller does not release it.
    EXPECT_EQ(texture, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryReflections));
    EXPECT_EQ(0, Events("RenderDeferred.DefaultReflection")) << "no default texture: no default quad";
    RenderReflectionsToEmission(setup, texture, nullptr, GetDefaultPassContext());
    EXPECT_EQ(0, Events("RenderDeferred.ReflectionsToEmissive")) << "one pass: nothing added";

    // The material is asked for again after the shader changes, because the one in setup belongs
    // to the single-pass shader.
    setting.m_Shader = PPtr<Shader>(&MakeShader({"ALWAYS", "ALWAYS"}));
    setup.material = GetDeferredReflectionsMaterial();
    RenderReflectionsToEmission(setup, texture, nullptr, GetDefaultPassContext());
    EXPECT_EQ(1, Events("RenderDeferred.ReflectionsToEmissive"));
    // Empties the manager slot, so that later tests do not find this test's settings there.
    SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
}

// A probe box around the camera and past its far plane draws as a full-screen quad under a
// full-screen projection; when its pass cannot apply, the camera's view and projection still
// come back for what draws next.
TEST_F(DeferredReflectionsTests, AProbeWhosePassFailsLeavesTheCamerasMatrices)
{
    Camera& camera = MakeCamera("Reflections", Vector3f(0, 0, 0));
    camera.SetFar(100.0f);
    m_Stack.InitForSingleCamera(camera);
    GetRenderManager().SetCurrentCamera(&camera, &m_Stack);
    // Created inactive, so the box size is in place before activation registers the probe.
    GameObject& holder = GameObjectUtility::CreateGameObject("Probe", false, "Transform", "ReflectionProbe", nullptr);
    ReflectionProbe& probe = *static_cast<ReflectionProbe*>(holder.FindComponentByExactType(ReflectionProbe::GetTypeStatic()));
    probe.SetBoxSize(Vector3f(400, 400, 400));
    holder.Activate();
    ASSERT_EQ(1u, GetReflectionProbes()->GetProbes().size());
    ProbeSamplingContext probes;
    probes.Init(nullptr, nullptr);
    DeferredReflectionsSetup setup;
    setup.camera = &camera;
    // A shader without passes makes applying the probe's pass fail, which is the path under test.
    setup.material = &MakeMaterial(MakeShader({}));
    setup.probes = &probes;
    Matrix4x4f view = Matrix4x4f::identity, projection = Matrix4x4f::identity;
    // One changed element in each matrix sets it apart from identity, so a render that left
    // identity behind would be noticed.
    view.Get(0, 3) = 3.0f;
    projection.Get(1, 1) = 2.0f;
    m_Device.SetViewMatrix(view);
    m_Device.SetProjectionMatrix(projection);
    ASSERT_NE(nullptr, RenderDeferredReflections(setup, GetDefaultPassContext()));
    // Compares the 16 elements exactly: the saved matrices have to come back as they were, not
    // recomputed.
    auto floats = [](const Matrix4x4f& m) { return std::vector<float>(m.m_Data, m.m_Data + 16); };
    EXPECT_EQ(floats(view), floats(m_Device.GetViewMatrix()));
    EXPECT_EQ(floats(projection), floats(m_Device.GetProjectionMatrix()));
    // The holder is not in m_ObjectIDs, so it is destroyed here; otherwise its probe would stay
    // registered.
    GameObjectUtility::DestroyObjectFully(&holder);
}
