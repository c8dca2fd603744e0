// The forward loop's shadow stage on the recording device, with a test shadow-map provider
// installed behind the services: which lights get jobs and with what receiver boxes, the
// persistent table in place of a job, the receivers' parameters, the render set-up after the
// maps, the jobs and maps released, and a provider that destroys the camera or a light from
// inside its calls.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Rendering/Loops/ForwardLightsBlock.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoopShadows.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // Counts its own destruction, so a test can hold the number of jobs made against the number
    // gone and see that the loop dropped each reference it got. The counter belongs to the
    // provider, which therefore has to outlive its jobs.
    class TestShadowJob final : public ShadowMapJob
    {
    public:
        explicit TestShadowJob(int& destroyed) : m_Destroyed(destroyed) {}

    protected:
        // Stands in for the base class's way of freeing the job: the count goes up first, because
        // nothing of the object may be touched after delete this. The method is const and can
        // still count, since the member is a reference and constness does not reach what it refers
        // to.
        void Destroy() const override
        {
            ++m_Destroyed;
            delete this;
        }

    private:
        int& m_Destroyed;
    };

    // The world-to-shadow matrix the provider's maps carry.
    Matrix4x4f KnownWorldToShadow()
    {
        // The three translation parts differ from each other and from zero, so comparing
        // GetPosition() is enough to show that this matrix, and not an identity or another
        // light's, reached the receivers or the table.
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        return matrix;
    }

    // Jobs for every light it is asked about (unless refused), maps of mapSize from the
    // temporary pool, and the screen-space mask in place of a directional light's map; each
    // call noted, with the device's shadow bracket state where it matters.
    class TestShadowProvider final : public ShadowMapProvider
    {
    public:
        explicit TestShadowProvider(RenderTestDevice& device) : m_Device(device) {}

        // Says yes whatever the build and quality settings are. The soft-shadow table relies on
        // this: its row with hasShadows false still expects a map and a receiver draw, only
        // without the soft keyword.
        bool AreShadowsEnabled(bool) override { return true; }
        ShadowMapJob* ScheduleShadowMapJob(CullResults&, const ActiveLight& light, const MinMaxAABB& bounds, const ShadowCullData&) override
        {
            // The request is noted before the hook runs and before the refusal, so a refused light
            // still appears in scheduled while createdJobs stays at 0. Only the record's pointer
            // is kept, for comparing identities, and no reference is taken.
            scheduled.push_back(Scheduled{ light.light, bounds });
            calls.push_back("schedule");
            Notify();
            if (light.light == refused)
                return nullptr;
            // The job is made after the hook has run. A hook that destroys the camera while
            // scheduling therefore still leaves the caller with a fresh job for a camera that is
            // gone, and the caller has to drop it.
            TestShadowJob* job = new TestShadowJob(destroyedJobs);
            ++createdJobs;
            ShadowMapReceiverData& receiver = job->GetReceiverData();
            receiver.worldToShadow[0] = KnownWorldToShadow();
            // Four cascades need five borders: cascade i lies between splits i and i + 1, so the
            // last one runs from 15 to 20. That final 20 is what cascadeFarSplit must show later,
            // which proves the splits travel from the job to the cascade constants.
            receiver.cascadeCount = 4;
            const float splits[5] = { 0.3f, 5.0f, 10.0f, 15.0f, 20.0f };
            std::copy(splits, splits + 5, receiver.splitDistances);
            return job;
        }
        // The note tells whether the device was inside its shadow bracket, so a map rendered
        // outside it breaks the exact comparison of calls. The map is taken from the pool before
        // the hook runs: if the hook destroys the camera, the caller still receives a map that it
        // must give back.
        RenderTexture* RenderShadowMap(ShadowMapJob&, ShaderPassContext&, uint32_t) override
        {
            calls.push_back(m_Device.shadowDepth > 0 ? "render" : "render outside the bracket");
            RenderTexture* map = GetRenderBufferManager().GetTempBuffer(mapSize, mapSize, kRTDepth24Stencil, kFormatRGBA8_UNorm, 0);
            Notify();
            return map;
        }
        // The note carries the light's shadow type and the quality level's projection, so the
        // fixture's values of 1 and 1 give "screen 1 1". Ownership depends on the stereo mode: in
        // mono the passed map is released here and the caller may use only the mask, in
        // single-pass stereo the map remains the caller's.
        RenderTexture* RenderScreenSpaceShadowMap(Camera&, const SharedLightData&, RenderTexture* map, int32_t shadowType, int32_t projection,
                                                  ShaderPassContext&, uint32_t) override
        {
            calls.push_back("screen " + std::to_string(shadowType) + " " + std::to_string(projection));
            screenStereoMode = GetGfxDevice().GetStereoMode();
            // As the collection does: the map goes back (kept in single-pass stereo), the mask
            // comes out.
            if (screenStereoMode == 0)
                GetRenderBufferManager().ReleaseTempBuffer(map);
            // 128 by 64 differs from the default 64 by 64 map, so a width of 128 or 64 tells a
            // test whether it holds the mask or the map. The unequal sides also show x and y texel
            // offsets apart.
            RenderTexture* mask = GetRenderBufferManager().GetTempBuffer(128, 64, 0, kFormatRGBA8_UNorm, 0);
            Notify();
            return mask;
        }
        // One note per call, built from the bracket state, the light type and the two switches: a
        // directional light's draw with a mask and soft shadows gives "receiver keywords 1 screen
        // soft". Just the first shadow keyword is enabled, which is enough to mark the set as
        // changed.
        void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t, int32_t, bool screenSpace, bool softAllowed) override
        {
            // Inside the bracket for the maps, outside it for a receiver's draw.
            calls.push_back(std::string(m_Device.shadowDepth > 0 ? "keywords " : "receiver keywords ") + std::to_string(lightType) +
                            (screenSpace ? " screen" : "") + (softAllowed ? " soft" : ""));
            keywords.Enable(kFirstShadowKeyword);
        }
        void ClearShadowKeywords(ShaderKeywordSet& keywords) override
        {
            // The range includes its last keyword, hence the <= in the condition. Clearing all of
            // it keeps this independent of which keyword SetShadowKeywords chose to enable.
            for (int bit = kFirstShadowKeyword; bit <= kLastShadowKeyword; ++bit)
                keywords.Disable(bit);
        }
        void SetCascadeShadowConstants(const Matrix4x4f* matrices, int32_t cascadeCount, const float* splits, const Vector4f*, const Vector4f& size,
                                       ShaderPassContext& passContext) override
        {
            // Cascade count and map width go into the note, so four cascades on the default map
            // read "cascades 4 64". The stereo mode and keyword are sampled here and not after the
            // loop, because the loop restores both once the set-up is done.
            calls.push_back("cascades " + std::to_string(cascadeCount) + " " + std::to_string(int(size.x)));
            cascadeStereoMode = GetGfxDevice().GetStereoMode();
            const int32_t stereoKeyword = GetShaderGlobalKeywordMap()->Find("TRELM_SINGLE_PASS_STEREO");
            cascadeStereoKeyword = passContext.m_Keywords.IsEnabled(stereoKeyword);
            // Only the first cascade's matrix and the last border are copied. The arrays belong to
            // the caller and are not kept beyond the call.
            cascadeMatrix = matrices[0];
            cascadeFarSplit = splits[4];
        }

        struct Scheduled
        {
            // Serves as an identity to compare with an entry's record. It holds no reference, so
            // it must not be read once the snapshot has let its lights go.
            const SharedLightData* light;
            MinMaxAABB bounds;
        };
        std::vector<Scheduled> scheduled;
        std::vector<std::string> calls;
        // The light that gets no job. Null refuses nobody, as the lights the tests add all have a
        // record.
        const SharedLightData* refused = nullptr;
        // Side length of the square maps to come. A test that checks texel offsets sets it before
        // drawing, as the expected half texel is 0.5 divided by this size.
        int mapSize = 64;
        int createdJobs = 0;
        // Equal to createdJobs once a loop call has finished, also when the call stopped early. A
        // smaller number means a reference was left behind.
        int destroyedJobs = 0;
        Matrix4x4f cascadeMatrix;
        float cascadeFarSplit = 0.0f;
        // The device's stereo mode and the double-wide keyword at the cascade constants, and
        // the mode at the mask.
        int cascadeStereoMode = -1;
        bool cascadeStereoKeyword = false;
        // Starts at -1 so that a mask that was never collected cannot pass for one collected in
        // mono, which is mode 0.
        int screenStereoMode = -1;
        // After each of the calls that may run scripts, with the call's note.
        std::function<void(const std::string&)> onCall;

    private:
        // Has to follow the push_back of the call's note, since it hands the hook the last entry
        // of calls. With no hook set it does nothing, so most tests need not care about it.
        void Notify()
        {
            if (onCall)
                onCall(calls.back());
        }

        RenderTestDevice& m_Device;
    };

    // What a receiver's draw saw of the shadow parameters.
    struct ShadowDraw
    {
        // The node's index in the queue. A node drawn by two passes appears twice, once per pass,
        // in drawing order.
        uint32_t node;
        Matrix4x4f worldToShadow;
        Vector4f offsets[4];
        Vector4f positionRange;
        Vector4f projectionParams;
        Vector4f shadowData;
        Vector4f lightmapFade;
        Matrix4x4f eyeViews[2], eyeProjections[2];
    };
    // A global because a node's draw is a plain function pointer with no room for a test's own
    // state. The fixture's constructor empties it, and a test that draws several times clears it
    // between the calls.
    std::vector<ShadowDraw> s_ShadowDraws;

    Vector4f BuiltinVector(const char* name) { return GetGfxDevice().GetBuiltinState().vectors[BuiltinVectorParamIndex(name)]; }

    // Installed as a receiver's draw. It copies the device state at the very moment of the draw,
    // which is the only time to see it: the next light or pass writes its own values into the same
    // built-in parameters.
    void RecordShadowDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
    {
        ShadowDraw draw;
        draw.node = nodeIndex;
        draw.worldToShadow = GetGfxDevice().GetBuiltinState().matrices[BuiltinMatrixParamIndex("trelm_WorldToShadow0")];
        for (int i = 0; i < 4; ++i)
            draw.offsets[i] = BuiltinVector(("_ShadowOffsets" + std::to_string(i)).c_str());
        draw.positionRange = BuiltinVector("_LightPositionRange");
        draw.projectionParams = BuiltinVector("_LightProjectionParams");
        draw.shadowData = BuiltinVector("_LightShadowData");
        draw.lightmapFade = BuiltinVector("trelm_LightmapFade");
        // Both eyes are recorded in mono tests as well, but only the stereo test compares them.
        // They show whether setting the camera's own matrices after the maps overwrote those of
        // the eyes.
        for (int eye = 0; eye < 2; ++eye)
        {
            draw.eyeViews[eye] = GetGfxDevice().GetStereoMatrix(eye, kStereoMatrixView);
            draw.eyeProjections[eye] = GetGfxDevice().GetStereoMatrix(eye, kStereoMatrixProjection);
        }
        s_ShadowDraws.push_back(draw);
    }

    // Gives each test soft shadows at distance 20 on a device that can render the maps, with the
    // recording provider in place of the real one. A test adds receivers, then lights, then the
    // per-node light lists, and draws last. The destructor has to undo each global the constructor
    // touches, or later tests would run with this one's provider and settings.
    class ForwardShadowTests : public RenderTestFixture
    {
    protected:
        ForwardShadowTests() : m_Provider(m_Device)
        {
            // The maps' formats render on the recording device.
            m_SavedCaps = GetGraphicsCaps();
            // This is the global itself and not a copy, so the writes below take effect at once.
            // The saved copy above must therefore be taken first.
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt })
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
            s_ShadowDraws.clear();
            m_Snapshot = TRELM_NEW(RenderSceneSnapshot, kMemTempJobAlloc)(kMemTempJobAlloc);
            QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
            m_ObjectIDs.push_back(quality.GetInstanceID());
            // Read before the slot is replaced on the next line, because the destructor puts this
            // object back.
            m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
            SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
            QualitySetting& level = quality.GetLevels()[size_t(quality.GetCurrentIndex())];
            // The values the tests count on: shadows 2 is the quality that allows soft shadows (1
            // gives hard ones only), and shadowProjection 1 comes back as the last number of the
            // note "screen 1 1".
            level.pixelLightCount = 4;
            level.shadows = 2;
            level.shadowDistance = 20.0f;
            level.shadowProjection = 1;
            m_Build = CreateObjectFromCode<BuildSettings>();
            m_ObjectIDs.push_back(m_Build->GetInstanceID());
            m_Build->hasShadows = true;
            m_Build->hasSoftShadows = true;
            m_Build->hasLocalLightShadows = true;
            SetManagerBySlot(ManagerContext::kBuildSettings, m_Build);
            m_PreviousProvider = &GetShadowMapProvider();
            SetShadowMapProvider(&m_Provider);
            // Nothing in a test uses this rectangle on purpose. If it is still there after a draw
            // the render set-up was not applied again; if it has become the camera's rectangle, it
            // was.
            m_Device.SetViewport(kSentinelViewport);

            // The camera at z = -10 looks along +z; receivers count up to z = 10.
            ShadowCullData& record = m_Results.GetOrCreateShadowCullData();
            record.shadowDistance = 20.0f;
            record.farPlane = 1000.0f;
            // The signed distance to this plane is 10 - z, which is positive on the camera's side
            // and zero at z = 10, that is 20 in front of the camera at z = -10. The range check
            // reads this plane and not shadowDistance, so the two must be kept in step by hand.
            record.shadowCullPlanes[kFrustumFar] = Plane(Vector3f(0.0f, 0.0f, -1.0f), 10.0f);
            // The baseline for the leak checks, taken after the set-up. A test that leaves nothing
            // behind ends with InUse() equal to it, and one whose table still holds a map ends at
            // one more.
            m_Pool = GetRenderBufferManager().GetTextures().GetInUseCount();
        }
        // Puts the provider and the quality settings back as they were and leaves the build slot
        // null. The pool is collected while the test's caps are still in force, and the saved caps
        // return last.
        ~ForwardShadowTests() override
        {
            SetShadowMapProvider(m_PreviousProvider);
            SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
            SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
            RenderSceneSnapshot::Release(m_Snapshot);
            GetRenderBufferManager().GetTextures().GarbageCollect(0);
            GetGraphicsCaps() = m_SavedCaps;
        }

        static constexpr RectInt kSentinelViewport { 10, 20, 200, 100 };

        // A shadow-casting light entry over a new record (forward +x), range 10.
        ActiveLight& AddLight(int type, const Vector3f& position, SharedLightData* record = nullptr)
        {
            // Either way the entry ends up with a reference of its own: a new record brings one, a
            // given record gets one added. That is what lets the record outlive a Light component
            // that is destroyed during the loop.
            if (record == nullptr)
                record = SharedLightData::Create(kMemDefault);
            else
                record->AddRef();
            Matrix4x4f localToWorld, worldToLocal;
            // A quarter turn about y, which takes the forward axis +z to +x.
            localToWorld.SetTR(position, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
            Matrix4x4f::Invert_Affine(localToWorld, worldToLocal);
            record->SetTransform(localToWorld, worldToLocal);
            record->m_Type = type;
            record->m_Range = 10.0f;
            record->m_Shadows.m_Type = 1;
            // The persistent table finds a light's map by this ID, so each light needs its own:
            // the first gets 1000, the second 1001. A record passed in from a component has its ID
            // overwritten too.
            record->m_OwnerInstanceID = 1000 + int32_t(m_Snapshot->activeLights.lights.size());
            // Has to come after the type, range and transform are set, so that what it works out
            // belongs to the final values.
            record->Precalc(false);
            ActiveLight entry;
            entry.light = record;
            entry.type = type;
            entry.cullingMask = 0xFFFFFFFFu;
            entry.position = position;
            entry.range = 10.0f;
            entry.shadowCasterIndex = int32_t(m_Snapshot->activeLights.lights.size());
            entry.shadowsVisible = 1;
            // Only a directional light that is added first becomes the main light. A test that
            // wants the sun and a local light must therefore add the sun before the other.
            if (type == kLightDirectional && m_Snapshot->activeLights.lights.empty())
                m_Snapshot->activeLights.hasMainLight = true;
            m_Snapshot->activeLights.lights.push_back(entry);
            // The reference points into the list, and adding another light may move the entries.
            // Use it before the next AddLight, or keep the record's pointer instead.
            return m_Snapshot->activeLights.lights.back();
        }

        // A receiving node at position with a box of half size 0.5, drawn by RecordShadowDraw.
        RenderNode& AddReceiver(Material& material, const Vector3f& position)
        {
            RenderNode& node = AddNode(&material, position);
            // Without this bit the node is still drawn but adds nothing to a light's receiver box
            // and takes no shadows. The test of the receiver box has one such node as a
            // counterexample.
            node.rendererFlags |= BaseRenderer::kReceiveShadowsBit;
            node.draw = &RecordShadowDraw;
            return node;
        }

        // Each node's lights: active light indices, most important first.
        void SetLists(const std::vector<std::vector<int>>& lists)
        {
            // Stores the lists end to end with one offset more than there are nodes, so node i
            // owns the candidates from offset i up to offset i + 1. The lists { 1 } and { } give
            // one candidate and the offsets 0, 1, 1. Importance falls from 10 by 1 per light,
            // which keeps the order given. There must be one list per node, an empty one included.
            PerObjectLightCullingOutput& output = m_Snapshot->perObjectLights;
            output.lightCandidates.clear();
            output.nodeLightOffsets.clear();
            for (const std::vector<int>& list : lists)
            {
                output.nodeLightOffsets.push_back(int32_t(output.lightCandidates.size()));
                float importance = 10.0f;
                for (int index : list)
                    output.lightCandidates.push_back(LightCandidate{ index, importance-- });
            }
            output.nodeLightOffsets.push_back(int32_t(output.lightCandidates.size()));
        }

        // Nodes, lights and lists have to be in place before this, as the object entries are built
        // here from the context. A test calls it directly instead of Draw when it needs the
        // camera, for instance to fill or read its persistent table.
        Camera& Init(RenderLoopContext& context)
        {
            Camera& camera = MakeCamera("Shadowed", Vector3f(0, 0, -10));
            camera.SetOrthographic(true);
            InitContext(context, camera);
            context.snapshot = m_Snapshot;
            BuildRenderObjectEntries(context);
            return camera;
        }

        void Draw(bool opaque = true)
        {
            RenderLoopContext context(kMemTempJobAlloc);
            Init(context);
            DoForwardShaderRenderLoop(context, opaque ? context.opaque : context.transparent, opaque, false, false, 0);
        }

        // Finds the first request for the light by its record's address; null means the light was
        // never scheduled. The result points into the provider's list and is good until the next
        // request.
        const TestShadowProvider::Scheduled* ScheduledFor(const ActiveLight& light) const
        {
            for (const TestShadowProvider::Scheduled& scheduled : m_Provider.scheduled)
                if (scheduled.light == light.light)
                    return &scheduled;
            return nullptr;
        }

        // Calls that start with prefix.
        int ReceiverKeywordCalls(const std::string& prefix) const
        {
            // Matches at the start of the note only, so "keywords" does not count "receiver
            // keywords". A longer prefix separates the cases further: "receiver keywords 1 soft"
            // leaves out "receiver keywords 1 screen soft".
            return int(std::count_if(m_Provider.calls.begin(), m_Provider.calls.end(),
                                     [&](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; }));
        }

        // Textures handed out by the temporary pool and not yet given back. It means something
        // only as a difference from m_Pool.
        int InUse() const { return GetRenderBufferManager().GetTextures().GetInUseCount(); }

        TestShadowProvider m_Provider;
        ShadowMapProvider* m_PreviousProvider = nullptr;
        RenderSceneSnapshot* m_Snapshot = nullptr;
        BuildSettings* m_Build = nullptr;
        Object* m_PreviousQuality = nullptr;
        int m_Pool = 0;
        GraphicsCaps m_SavedCaps;
    };

    // Walks the three components from the address of x. The tolerance of 1e-6 is far below the
    // 0.01 by which receiver boxes are grown, so a box that was not grown fails.
    void ExpectBox(const Vector3f& min, const Vector3f& max, const MinMaxAABB& box)
    {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR((&min.x)[i], (&box.m_Min.x)[i], 1e-6f) << "min " << i;
            EXPECT_NEAR((&max.x)[i], (&box.m_Max.x)[i], 1e-6f) << "max " << i;
        }
    }

    void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
        EXPECT_NEAR(expected.w, actual.w, 1e-6f) << what;
    }
}

// The two near receivers span (-2.5, -0.5, -0.5) to (3.5, 1.5, 5.5). The kind-1 node's own bounds,
// centre (0, -4, 0) with half size 1, pull the minimum down to (-2.5, -5, -1). Growing by 0.01 on
// each side gives the expected corners.
TEST_F(ForwardShadowTests, MainLightReceiverBoxIsTheUnionOfReceiversWithinTheShadowDistanceGrown)
{
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddReceiver(material, Vector3f(-2, 0, 0));
    AddReceiver(material, Vector3f(3, 1, 5));
    // Beyond the shadow distance (z 10), and one that does not receive shadows.
    AddReceiver(material, Vector3f(0, 0, 12));
    // Would stretch the box to 9.51 in x and y if it were counted by mistake.
    AddNode(&material, Vector3f(9, 9, 0)).draw = &RecordShadowDraw;
    // A kind-1 node receives with the bounds its own data starts with.
    AABB ownBounds(Vector3f(0, -4, 0), Vector3f(1, 1, 1));
    // The box at the node's position would reach down to -0.5 only, so the -5.01 expected in y can
    // come from ownBounds alone. The node keeps a pointer to that local, which must live until the
    // draw is over.
    RenderNode& boundsFirst = AddReceiver(material, Vector3f(0, 0, 0));
    boundsFirst.nodeKind = kRenderNodeBoundsFirst;
    boundsFirst.customData = &ownBounds;
    const ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0));
    // Five empty lists for five nodes: the main directional light reaches its receivers without
    // being in any list.
    SetLists({ {}, {}, {}, {}, {} });
    Draw();

    ASSERT_EQ(1u, m_Provider.scheduled.size());
    const TestShadowProvider::Scheduled* scheduled = ScheduledFor(sun);
    ASSERT_NE(nullptr, scheduled);
    ExpectBox(Vector3f(-2.51f, -5.01f, -1.01f), Vector3f(3.51f, 1.51f, 5.51f), scheduled->bounds);
    EXPECT_EQ(1, m_Provider.createdJobs);
    EXPECT_EQ(1, m_Provider.destroyedJobs);
    EXPECT_EQ(1, m_Device.shadowBegins);
    EXPECT_EQ(1, m_Device.shadowEnds);
}

// Checks what the additive draw of the point light sees. Near plane, bias and strength are set on
// that light's record alone, so the values found later cannot have come from the sun.
TEST_F(ForwardShadowTests, ReceiversGetTheMapMatricesFadeAndHalfTexelOffsets)
{
    m_Provider.mapSize = 1024;
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE", "FORWARDADD"}, nullptr, {}, true));
    AddReceiver(material, Vector3f(0, 0, 0));
    AddLight(kLightDirectional, Vector3f(0, 5, 0));
    ActiveLight& point = AddLight(kLightPoint, Vector3f(1, 0, 0));
    // The entry shows its record as const. The test made the record itself and changes it before
    // anything reads it in the loop.
    SharedLightData& pointData = const_cast<SharedLightData&>(*point.light);
    pointData.m_Shadows.m_NearPlane = 0.2f;
    pointData.m_Shadows.m_Bias = 0.05f;
    pointData.m_Shadows.m_Strength = 0.75f;
    // The number is the index among the active lights: 0 is the sun, 1 the point light.
    SetLists({ { 1 } });
    Draw();

    // The main light's job, then the point light's.
    ASSERT_EQ(2u, m_Provider.scheduled.size());
    ASSERT_EQ(2u, s_ShadowDraws.size());
    // The first recorded draw is the base pass with the sun, the second the additive pass with the
    // point light.
    const ShadowDraw& add = s_ShadowDraws[1];
    EXPECT_EQ(1, ReceiverKeywordCalls("receiver keywords 2 soft"));
    EXPECT_EQ(KnownWorldToShadow().GetPosition(), add.worldToShadow.GetPosition());
    // Half a texel of the 1024 map: 0.5 / 1024 = 0.00048828125. The four offsets are the sign
    // combinations of it, one per corner around the sample.
    const float h = 0.00048828125f;
    ExpectVector(Vector4f(-h, -h, 0, 0), add.offsets[0], "_ShadowOffsets0");
    ExpectVector(Vector4f(h, -h, 0, 0), add.offsets[1], "_ShadowOffsets1");
    ExpectVector(Vector4f(-h, h, 0, 0), add.offsets[2], "_ShadowOffsets2");
    ExpectVector(Vector4f(h, h, 0, 0), add.offsets[3], "_ShadowOffsets3");
    ExpectVector(Vector4f(1.0f, 0.0f, 0.0f, 0.1f), add.positionRange, "_LightPositionRange");
    // d = 10.1, c = max(0.2, min(0.1, 0.1)) = 0.2.
    ExpectVector(Vector4f(10.1f / (0.2f - 10.1f), 10.1f * 0.2f / (0.2f - 10.1f), 0.05f, 0.97f), add.projectionParams, "_LightProjectionParams");
    // The expected vector comes from the same helpers the renderer has, fed with the fixture's far
    // plane of 1000 and the light's strength of 0.75. This checks that the right inputs reach both
    // parameters, not the fade formula itself.
    Vector4f centerAndType, fade;
    float distance = 0.0f, fadeRadius = 0.0f;
    GetShadowFadeCenterAndType(*m_Results.shadowCullData, centerAndType, distance, fadeRadius);
    CalculateShadowFadeVector(1000.0f, fade, 0.75f, distance, fadeRadius);
    ExpectVector(fade, add.shadowData, "_LightShadowData");
    ExpectVector(fade, add.lightmapFade, "trelm_LightmapFade");
}

// A refusal must not cost the object its draw: it is still drawn once, only with no shadow
// keywords and no map rendered. As no light kept shadows, there is also no reason to set the
// target up again.
TEST_F(ForwardShadowTests, LightWithoutJobOrPersistentMapIsDroppedAndDrawsWithoutShadows)
{
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddReceiver(material, Vector3f(0, 0, 0));
    const ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0));
    SetLists({ {} });
    m_Provider.refused = sun.light;
    Draw();

    EXPECT_EQ(1u, m_Provider.scheduled.size());
    EXPECT_EQ(0, m_Provider.createdJobs);
    for (const std::string& call : m_Provider.calls)
        EXPECT_EQ(std::string::npos, call.find("render")) << call;
    ASSERT_EQ(1u, s_ShadowDraws.size());
    EXPECT_EQ(0, ReceiverKeywordCalls("receiver keywords"));
    // No light kept shadows: the render set-up is not applied again.
    EXPECT_EQ(kSentinelViewport, m_Device.GetViewport());
}

// The map is put in the table under the light's owner ID before the loop runs, so the camera is
// needed early and Init is called apart from the loop. The offset of 0.5 / 256 and the position
// (7, 8, 9) belong to the stored record, which shows that it was used unchanged.
TEST_F(ForwardShadowTests, PersistentMapSkipsTheJobAndIsUsedAsIs)
{
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddReceiver(material, Vector3f(0, 0, 0));
    const ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0));
    SetLists({ {} });
    RenderLoopContext context(kMemTempJobAlloc);
    Camera& camera = Init(context);
    RenderTexture* cached = GetRenderBufferManager().GetTempBuffer(256, 256, kRTDepth24Stencil, kFormatRGBA8_UNorm, 0);
    CachedShadowMap record;
    record.shadowMap = cached;
    record.worldToShadow[0].SetTranslate(Vector3f(7, 8, 9));
    AddPersistentShadowMap(camera.GetPersistentShadowMaps(), record, sun.light->m_OwnerInstanceID);
    DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);

    EXPECT_TRUE(m_Provider.scheduled.empty());
    ASSERT_EQ(1u, s_ShadowDraws.size());
    EXPECT_EQ(1, ReceiverKeywordCalls("receiver keywords 1 soft"));
    EXPECT_EQ(Vector3f(7, 8, 9), s_ShadowDraws[0].worldToShadow.GetPosition());
    ExpectVector(Vector4f(-0.5f / 256, -0.5f / 256, 0, 0), s_ShadowDraws[0].offsets[0], "_ShadowOffsets0");
    // The table keeps its map until the camera's next render.
    EXPECT_EQ(cached, FindPersistentShadowMap(camera.GetPersistentShadowMaps(), sun.light->m_OwnerInstanceID)->shadowMap);
    // A light with shadows re-applies the set-up with the target (the camera's pixel rectangle).
    EXPECT_EQ((RectInt{ 0, 0, 1136, 640 }), m_Device.GetViewport());
}

// The expected notes give the whole order: the job, the keywords for the map, the map, the
// keywords for the collection, the cascade constants, the mask, and then the receiver's draw. The
// second "keywords" has no "receiver" in front, so the collection still happens inside the
// bracket.
TEST_F(ForwardShadowTests, DirectionalMapIsCollectedIntoTheScreenSpaceMaskAndOfferedToTheTable)
{
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(settings.GetInstanceID());
    Object* previous = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    settings.GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = true;
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddReceiver(material, Vector3f(0, 0, 0));
    const ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0));
    SetLists({ {} });
    RenderLoopContext context(kMemTempJobAlloc);
    Camera& camera = Init(context);
    DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);
    // Restored before the first check, since a failing ASSERT leaves the function at once and
    // would skip anything placed below it.
    SetManagerBySlot(ManagerContext::kGraphicsSettings, previous);

    const std::vector<std::string> expected = { "schedule", "keywords 1 soft", "render", "keywords 1 soft", "cascades 4 64", "screen 1 1",
                                                "receiver keywords 1 screen soft" };
    EXPECT_EQ(expected, m_Provider.calls);
    EXPECT_EQ(20.0f, m_Provider.cascadeFarSplit);
    const CachedShadowMap* offered = FindPersistentShadowMap(camera.GetPersistentShadowMaps(), sun.light->m_OwnerInstanceID);
    ASSERT_NE(nullptr, offered);
    ASSERT_NE(nullptr, offered->shadowMap);
    // The width of 128 is the mask's: in mono the table is offered the collected mask and not the
    // 64 wide map it was made from.
    EXPECT_EQ(128, offered->shadowMap->GetDataWidth());
    EXPECT_EQ(KnownWorldToShadow().GetPosition(), offered->worldToShadow[0].GetPosition());
    // The map went back with the collection, the mask stays with the table; the job is gone.
    EXPECT_EQ(m_Pool + 1, InUse());
    EXPECT_EQ(m_Provider.createdJobs, m_Provider.destroyedJobs);
    // Empties the table, which gives the mask back. The pool returning to its baseline then shows
    // that the table held the last texture.
    ClearPersistentShadowMaps(camera.GetPersistentShadowMaps());
    EXPECT_EQ(m_Pool, InUse());
}

namespace
{
    // Claims to be active, which together with the device's single-pass mode switches the stereo
    // path on. Installing it without that mode, or the mode without it, would leave the loop in
    // mono.
    class FakeVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return true; }
    };
}

// Runs the loop twice with the same light: first with a map rendered in the call, then with one
// from the table. Both must leave just the table's map in use, since the mask serves one call
// only.
TEST_F(ForwardShadowTests, SinglePassStereoSavesTheEyeMatricesCollectsInMonoAndKeepsTheMaskApart)
{
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(settings.GetInstanceID());
    Object* previous = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    settings.GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = true;
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddReceiver(material, Vector3f(0, 0, 0));
    const ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0));
    SetLists({ {} });
    FakeVRDevice vr;
    SetIVRDevice(&vr);
    m_Device.InitializeStereo(nullptr);
    m_Device.SetStereoMode(1);
    ASSERT_EQ(1, m_Device.GetStereoMode());
    const int32_t keyword = GetShaderGlobalKeywordMap()->Find("TRELM_SINGLE_PASS_STEREO");
    ShaderKeywordSet& keywords = GetDefaultPassContext().m_Keywords;
    // Switched on so that the provider finding it off during the cascade set-up means something.
    // The loop has to turn it on again afterwards, which is checked as well.
    keywords.Enable(keyword);
    // Each eye's matrices, as the stereo begin step loads them.
    Matrix4x4f eyeViews[2], eyeProjections[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        // The eyes differ from each other in view and in projection, and neither equals the
        // camera's own matrices. A mono matrix written over an eye, or two eyes swapped, would
        // therefore show in the comparison.
        eyeViews[eye].SetTranslate(Vector3f(eye == 0 ? 0.03f : -0.03f, 0.0f, -10.0f));
        eyeProjections[eye] = Matrix4x4f::identity;
        eyeProjections[eye].Get(0, 2) = eye == 0 ? 0.1f : -0.1f;
        m_Device.SetStereoMatrix(eye, kStereoMatrixProjection, eyeProjections[eye]);
        m_Device.SetStereoMatrix(eye, kStereoMatrixView, eyeViews[eye]);
    }
    {
        // A rendered map: saved eye matrices around it, the set-up in mono, the mask for the
        // receivers and the map for the table.
        RenderLoopContext context(kMemTempJobAlloc);
        Camera& camera = Init(context);
        DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);
        // The camera's own matrices set again after the maps (the set-up, the loop's view) are
        // mono: the receiver draws each eye with that eye's.
        ASSERT_EQ(1u, s_ShadowDraws.size());
        for (int eye = 0; eye < 2; ++eye)
            for (int i = 0; i < 16; ++i)
            {
                EXPECT_EQ(eyeViews[eye].m_Data[i], s_ShadowDraws[0].eyeViews[eye].m_Data[i]) << eye << " " << i;
                EXPECT_EQ(eyeProjections[eye].m_Data[i], s_ShadowDraws[0].eyeProjections[eye].m_Data[i]) << eye << " " << i;
                EXPECT_EQ(eyeViews[eye].m_Data[i], m_Device.GetStereoMatrix(eye, kStereoMatrixView).m_Data[i]) << "after the loop";
            }
        EXPECT_EQ(1, m_Device.stereoPushes);
        EXPECT_EQ(1, m_Device.stereoPops);
        EXPECT_EQ(0, m_Provider.cascadeStereoMode);
        EXPECT_FALSE(m_Provider.cascadeStereoKeyword);
        // Mode 1 here also makes the provider keep the map, so that the mask and the map exist
        // side by side after this call.
        EXPECT_EQ(1, m_Provider.screenStereoMode) << "restored before the mask";
        EXPECT_EQ(1, m_Device.GetStereoMode());
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        ASSERT_EQ(1u, s_ShadowDraws.size());
        // The offsets follow the texture the receivers read, which is the 128 by 64 mask: half a
        // texel is 0.5 / 128 in x and 0.5 / 64 in y.
        ExpectVector(Vector4f(-0.5f / 128, -0.5f / 64, 0, 0), s_ShadowDraws[0].offsets[0], "the mask's _ShadowOffsets0");
        EXPECT_EQ(1, ReceiverKeywordCalls("receiver keywords 1 screen soft"));
        const CachedShadowMap* offered = FindPersistentShadowMap(camera.GetPersistentShadowMaps(), sun.light->m_OwnerInstanceID);
        ASSERT_NE(nullptr, offered);
        EXPECT_EQ(64, offered->shadowMap->GetDataWidth()) << "the map, not the mask";
        EXPECT_EQ(0, offered->shadowFlags);
        EXPECT_EQ(m_Pool + 1, InUse()) << "the mask went back";
        // Gives the first map back, so that the second part starts from the pool's baseline and
        // its own count of one holds.
        ClearPersistentShadowMaps(camera.GetPersistentShadowMaps());
    }
    {
        // A persistent map is collected again every call, with no job and no saved matrices.
        m_Provider.calls.clear();
        s_ShadowDraws.clear();
        RenderLoopContext context(kMemTempJobAlloc);
        Camera& camera = Init(context);
        RenderTexture* cached = GetRenderBufferManager().GetTempBuffer(256, 256, kRTDepth24Stencil, kFormatRGBA8_UNorm, 0);
        CachedShadowMap record;
        record.shadowMap = cached;
        AddPersistentShadowMap(camera.GetPersistentShadowMaps(), record, sun.light->m_OwnerInstanceID);
        DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);
        // The device's counter runs on from the first part. Still 1 means that nothing was saved
        // this time, as no map was rendered.
        EXPECT_EQ(1, m_Device.stereoPushes);
        EXPECT_EQ(1, ReceiverKeywordCalls("screen"));
        EXPECT_EQ(0, ReceiverKeywordCalls("schedule"));
        EXPECT_EQ(cached, FindPersistentShadowMap(camera.GetPersistentShadowMaps(), sun.light->m_OwnerInstanceID)->shadowMap);
        EXPECT_EQ(m_Pool + 1, InUse()) << "the table's map stays, the mask went back";
        ClearPersistentShadowMaps(camera.GetPersistentShadowMaps());
    }
    keywords.Disable(keyword);
    m_Device.SetStereoMode(0);
    // The fake device is a local of this test, so it has to be taken out before the function ends.
    SetIVRDevice(nullptr);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, previous);
    EXPECT_EQ(m_Pool, InUse());
}

// Even the receiver keywords are absent from calls: the node has the receive bit and is drawn, but
// in a transparent call no light has a map to bind.
TEST_F(ForwardShadowTests, TransparentCallSchedulesNoShadowsAndSetsNothingUp)
{
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}, "Transparent"));
    AddReceiver(material, Vector3f(0, 0, 0));
    AddLight(kLightDirectional, Vector3f(0, 5, 0));
    SetLists({ {} });
    Draw(false);

    EXPECT_TRUE(m_Provider.scheduled.empty());
    EXPECT_TRUE(m_Provider.calls.empty());
    ASSERT_EQ(1u, s_ShadowDraws.size());
    EXPECT_EQ(kSentinelViewport, m_Device.GetViewport());
}

TEST_F(ForwardShadowTests, AdditionalShadowedLightsTable)
{
    // (light type, position, kept): a local light whose depth minus range exceeds the shadow
    // distance (20) is not recorded; area lights never are.
    struct Case
    {
        int type;
        Vector3f position;
        // With the camera at z = -10 a light's depth is z + 10, and its range of 10 is taken off
        // again. The spot at 19.5 gives 19.5 and stays within 20, the one at 20.5 gives 20.5 and
        // is left out. The rectangle light gives 0 and would pass by distance, so only its type
        // excludes it.
        bool kept;
    };
    const Case cases[] = {
        { kLightPoint, Vector3f(2, 0, 0), true },
        { kLightSpot, Vector3f(0, 0, 19.5f), true },
        { kLightSpot, Vector3f(0, 0, 20.5f), false },
        { kLightRectangle, Vector3f(1, 0, 0), false },
    };
    for (const Case& test : cases)
    {
        ForwardShadows shadows;
        // Set by hand because the test calls AddObjectShadowReceivers directly and no loop
        // prepares the switches.
        shadows.mainLightShadows = true;
        shadows.localLightShadows = true;
        shadows.shadowDistance = 20.0f;
        ActiveLight& light = AddLight(test.type, test.position);
        // The block's data for its additional lights follows the struct in memory, so the buffer
        // has room for the struct, one light pointer and one float. Zeroing it leaves the main
        // light null, and only the additional light is tested.
        uint8_t storage[sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) + sizeof(float)] = {};
        ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(storage);
        block.additionalLightCount = 1;
        const ActiveLight* lights[1] = { &light };
        std::memcpy(storage + sizeof(ForwardLightsBlock), lights, sizeof(lights));
        Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
        RenderNode& node = AddReceiver(material, Vector3f(0, 0, 0));
        // Camera at z = -10 looking along +z.
        Matrix4x4f worldToCamera;
        // Camera space looks down -z here: the third row becomes -z - 10, so the world origin
        // lands at -10, ten units in front of the camera.
        worldToCamera.SetTranslate(Vector3f(0, 0, -10));
        worldToCamera.Get(2, 2) = -1.0f;
        worldToCamera.Get(2, 3) = -10.0f;
        AddObjectShadowReceivers(shadows, block, node, true, m_Results.shadowCullData, worldToCamera);
        EXPECT_EQ(test.kept ? 1u : 0u, shadows.additional.size()) << test.type << " at z " << test.position.z;
        // Without a "FORWARDADD" pass that receives shadows nothing is recorded.
        ForwardShadows without = shadows;
        // The copy brings the switches and the shadow distance along, and emptying its list makes
        // sure that any record found later was added by the call below.
        without.additional.clear();
        AddObjectShadowReceivers(without, block, node, false, m_Results.shadowCullData, worldToCamera);
        EXPECT_TRUE(without.additional.empty());
    }
}

// The camera goes at three points, each leaving something different in the caller's hands: a new
// job, a rendered map, or a mask whose map is already back in the pool. In each case nothing may
// be drawn, and the jobs, the textures and the bracket must balance.
TEST_F(ForwardShadowTests, ProviderThatDestroysTheCameraStopsTheLoopWithEverythingReleased)
{
    // Where the provider destroys the camera: scheduling, rendering the map, collecting the mask.
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(settings.GetInstanceID());
    Object* previous = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    settings.GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = true;
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE", "FORWARDADD"}, nullptr, {}, true));
    AddReceiver(material, Vector3f(0, 0, 0));
    AddLight(kLightDirectional, Vector3f(0, 5, 0));
    AddLight(kLightPoint, Vector3f(1, 0, 0));
    SetLists({ { 1 } });
    for (const char* where : { "schedule", "render", "screen" })
    {
        m_Provider.calls.clear();
        s_ShadowDraws.clear();
        // The device's counters run on through the three rounds, so only the differences within a
        // round can be compared.
        const int begins = m_Device.shadowBegins, ends = m_Device.shadowEnds;
        RenderLoopContext context(kMemTempJobAlloc);
        Camera& camera = Init(context);
        const int32_t cameraID = camera.GetInstanceID();
        // Fires on the first note that starts with the chosen word. Looking the camera up by its
        // ID prevents a second Destroy through a dangling reference if a later note matches too,
        // for instance the point light's own "schedule".
        m_Provider.onCall = [&](const std::string& call) {
            if (call.compare(0, std::strlen(where), where) == 0 && Object::IDToPointer(cameraID) != nullptr)
                Destroy(camera);
        };
        DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);
        // The hook captures this round's locals by reference, so it must be gone before the round
        // ends.
        m_Provider.onCall = nullptr;

        EXPECT_EQ(nullptr, Object::IDToPointer(cameraID)) << where;
        EXPECT_TRUE(s_ShadowDraws.empty()) << where;
        // Scheduling comes before the bracket; the others end it.
        EXPECT_EQ(m_Device.shadowBegins - begins, m_Device.shadowEnds - ends) << where;
        EXPECT_EQ(0, m_Device.shadowDepth) << where;
        EXPECT_EQ(m_Provider.createdJobs, m_Provider.destroyedJobs) << where;
        // The maps rendered for a camera that went go back to the pool.
        EXPECT_EQ(m_Pool, InUse()) << where;
    }
    SetManagerBySlot(ManagerContext::kGraphicsSettings, previous);
}

// The light object dies while its map is being rendered, yet the draw afterwards still needs the
// light's record for the receiver parameters. It works because the active-light entry holds a
// reference of its own.
TEST_F(ForwardShadowTests, ProviderThatDestroysALightWhileRenderingLeavesItsRecordToTheFrame)
{
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddReceiver(material, Vector3f(0, 0, 0));
    GameObject& lightObject = GameObjectUtility::CreateGameObject("Sun", true, "Transform", "Light", nullptr);
    Light& component = *static_cast<Light*>(lightObject.FindComponentByExactType(Light::GetTypeStatic()));
    // Passing the component's own record makes the entry share it. With a new record the
    // destruction would not touch anything the loop reads, and the test would prove nothing.
    AddLight(kLightDirectional, Vector3f(0, 5, 0), const_cast<SharedLightData*>(&component.GetLightData()));
    SetLists({ {} });
    m_Provider.onCall = [&](const std::string& call) {
        if (call == "render")
            GameObjectUtility::DestroyObjectFully(&lightObject);
    };
    Draw();

    ASSERT_EQ(1u, s_ShadowDraws.size());
    EXPECT_EQ(1, ReceiverKeywordCalls("receiver keywords 1 soft"));
    EXPECT_EQ(KnownWorldToShadow().GetPosition(), s_ShadowDraws[0].worldToShadow.GetPosition());
    EXPECT_EQ(m_Provider.createdJobs, m_Provider.destroyedJobs);
}

// Each row after the first changes one condition and loses soft shadows for that reason alone. The
// shadows themselves stay: both keyword calls are expected in each row, even at distance 0,
// because the culling record keeps the range the fixture gave it.
TEST_F(ForwardShadowTests, SoftShadowsNeedBothBuildSwitchesSoftQualityAndADistanceTable)
{
    struct Case
    {
        bool hasShadows;
        bool hasSoftShadows;
        int32_t qualityShadows;
        float distance;
        bool soft;
    };
    const Case cases[] = {
        { true, true, 2, 20.0f, true },
        { true, false, 2, 20.0f, false },
        { false, true, 2, 20.0f, false },
        { true, true, 1, 20.0f, false },
        { true, true, 2, 0.0f, false },
    };
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddReceiver(material, Vector3f(0, 0, 0));
    AddLight(kLightDirectional, Vector3f(0, 5, 0));
    SetLists({ {} });
    QualitySettings& quality = *static_cast<QualitySettings*>(GetManagerBySlot(ManagerContext::kQualitySettings));
    QualitySetting& level = quality.GetLevels()[size_t(quality.GetCurrentIndex())];
    for (const Case& test : cases)
    {
        m_Build->hasShadows = test.hasShadows;
        m_Build->hasSoftShadows = test.hasSoftShadows;
        level.shadows = test.qualityShadows;
        level.shadowDistance = test.distance;
        m_Provider.calls.clear();
        Draw();
        const std::vector<std::string> expected = { test.soft ? "keywords 1 soft" : "keywords 1", test.soft ? "receiver keywords 1 soft" : "receiver keywords 1" };
        std::vector<std::string> keywords;
        // Searches the whole note, so the calls inside the bracket and the receivers' calls are
        // both collected, in order.
        for (const std::string& call : m_Provider.calls)
            if (call.find("keywords") != std::string::npos)
                keywords.push_back(call);
        EXPECT_EQ(expected, keywords) << test.hasShadows << test.hasSoftShadows << " " << test.qualityShadows << " " << test.distance;
    }
}

// Boxes have a half size of 1. Against the plane a centre at z = 10.9 is 0.9 behind it and still
// reaches over, while one at 11.1 is 1.1 behind and does not. The row at x = 100 shows that the
// plane check ignores the sides.
TEST(ForwardShadowReceiverTests, ReceiverRangeBySphereOrFarPlaneTable)
{
    // Far plane at z = 10 facing -z; the sphere at the origin with radius 5.
    ShadowCullData planeRecord;
    planeRecord.shadowCullPlanes[kFrustumFar] = Plane(Vector3f(0.0f, 0.0f, -1.0f), 10.0f);
    // Keeps the far plane on purpose. The box at z = 9 is in front of that plane but its nearest
    // point is 8 from the sphere's centre, so its rejection shows that the sphere replaces the
    // plane check and does not add to it.
    ShadowCullData sphereRecord = planeRecord;
    sphereRecord.useCullingSphere = 1;
    sphereRecord.cullingSphereRadius = 5.0f;
    // Must be the square of the radius above; both are set by hand here, as nothing derives one
    // from the other.
    sphereRecord.cullingSphereRadiusSquared = 25.0f;
    struct Case
    {
        const ShadowCullData* record;
        Vector3f center;
        bool inRange;
    };
    const Case cases[] = {
        { &planeRecord, Vector3f(0, 0, 9), true },
        // The box reaches over the plane by its extent.
        { &planeRecord, Vector3f(100, 0, 10.9f), true },
        { &planeRecord, Vector3f(0, 0, 11.1f), false },
        { &sphereRecord, Vector3f(0, 0, 9), false },
        { &sphereRecord, Vector3f(5.9f, 0, 0), true },
        // The nearest corner (4, 4, 0) of the box at (5, 5, 0) lies 5.66 from the centre.
        { &sphereRecord, Vector3f(5, 5, 0), false },
        { &sphereRecord, Vector3f(-3, 3, 0), true },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.inRange, IsShadowReceiverInRange(*test.record, AABB(test.center, Vector3f(1.0f, 1.0f, 1.0f))))
            << (test.record == &sphereRecord ? "sphere " : "plane ") << test.center.x << " " << test.center.y << " " << test.center.z;
}
