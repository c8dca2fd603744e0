// The deferred shading loop on the recording device: the preparation's split between the
// G-buffer and the forward list, the light-layer stencil map, the opaque order, the draw-state
// reasons, the light pass's choices (quad or volume, mesh, stencil, culling and depth), and whole
// renders: the G-buffer made and cleared with or without objects, the HDR camera's target in
// place of target 3 with events 8 and 9 still run, soft shadows turned hard by the quality.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Loops/DeferredLightPass.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Loops/DeferredTestFixture.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Tests of the deferred loop at two levels: some call its free functions on hand-made keys,
    // lights and entries, the others run a whole render and read what was recorded. A whole render
    // goes through Begin, which makes a camera and its stack current, then nodes and lights are
    // added, and Render builds the entries, runs the loop and returns the node indices left for
    // forward. Results are read from s_Draws, the device's calls and clears, the shadow provider's
    // counters and the stack's temporaries. These records pile up over a test, so one that renders
    // twice clears those it reads again, and mostly releases the stack's temporaries in between.
    class DeferredRenderLoopTests : public DeferredTestFixture
    {
    protected:
        DeferredRenderLoopTests()
        {
            GetGraphicsCaps().hasRenderToDepthTexture = true;
            m_Settings = CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(m_Settings->GetInstanceID());
            // The loop finds its shading material through the graphics settings, so they must sit
            // in the manager slot before a test renders.
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Settings);
            BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading);
            // Mode 1 makes the loop use the shader set here. With mode 0, as
            // NothingWithoutTheDeferredMaterial sets it, the loop draws nothing.
            setting.m_Mode = 1;
            // Two passes are needed: the loop draws a light with pass 0 and the final copy with
            // pass 1.
            setting.m_Shader = PPtr<Shader>(&MakeShader({"ALWAYS", "ALWAYS"}));
        }
        ~DeferredRenderLoopTests() override
        {
            // This body runs before m_Stack is destroyed and before the base fixture's destructor,
            // so the temporaries go back and the render manager lets go of the stack while both
            // still exist.
            m_Stack.ReleaseTemporaries();
            GetRenderManager().SetCurrentCamera(nullptr, nullptr);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
        }

        Camera& Begin(const char* name)
        {
            // The camera sits at z = -10 and looks along +z, so a node's view depth is its z plus
            // 10: z = 0 is at depth 10, z = 40 at depth 50.
            Camera& camera = MakeCamera(name, Vector3f(0, 0, -10));
            m_Stack.InitForSingleCamera(camera);
            // The loop takes its temporaries from the current stack. Making m_Stack current is
            // what lets a test find the G-buffer targets there after the render.
            GetRenderManager().SetCurrentCamera(&camera, &m_Stack);
            return camera;
        }

        // One render of the nodes; the forward list it leaves.
        std::vector<uint32_t> Render(Camera& camera, DeferredShadingOutput* output = nullptr)
        {
            RenderLoopContext context(kMemTempJobAlloc);
            InitContext(context, camera);
            BuildRenderObjectEntries(context);
            // The preparation fills this list on a job worker, hence the job allocator.
            dynamic_array<RenderObjectEntry> forward(kMemTempJobAlloc);
            DeferredShadingOutput out;
            RenderDeferredShading(context, context.opaque, forward, m_Results, out);
            if (output != nullptr)
                *output = out;
            // The list and the context end with this call, so only the node indices are handed
            // out, in the order the loop left them.
            std::vector<uint32_t> nodes;
            for (const RenderObjectEntry& entry : forward)
                nodes.push_back(entry.nodeIndex);
            return nodes;
        }

        int Count(const std::string& call) const
        {
            // The whole recorded string must match, so an event whose name merely starts with the
            // marker isn't counted.
            return int(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), call));
        }
        int Events(const char* marker) const { return Count(std::string("BeginProfileEvent ") + marker); }
        int CountPrefix(const std::string& prefix) const
        {
            return int(std::count_if(m_Device.Calls().begin(), m_Device.Calls().end(),
                                     [&](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; }));
        }

        // Entries over the nodes (one each) for the preparation.
        dynamic_array<RenderObjectEntry> Entries(Camera& camera)
        {
            RenderLoopContext context(kMemTempJobAlloc);
            InitContext(context, camera);
            BuildRenderObjectEntries(context);
            // Returned by value, because the context ends here. The entries still refer to nodes
            // of m_Queue by index, so the nodes must stay as they are while the entries are used.
            return context.opaque;
        }

        GraphicsSettings* m_Settings = nullptr;
        // Holds the built-in temporaries by kind from one render to the next. Unless they are
        // released in between, a lookup after a second render may find a target of the first.
        CameraStackRenderingState m_Stack;
    };

    // Sets just the fields that decide how a light is drawn; the others keep their defaults.
    ActiveLight LightOf(int type, int bakeMode, bool nearPlane, bool farPlane)
    {
        ActiveLight light;
        light.type = type;
        light.bakeMode = bakeMode;
        light.crossesNearPlane = nearPlane ? 1 : 0;
        light.crossesFarPlane = farPlane ? 1 : 0;
        return light;
    }
}

// Five nodes differ in one property each, and the same entries are prepared under four settings.
// Node 4 stays in the G-buffer throughout, which gives the stencil map a layer to hold.
TEST_F(DeferredRenderLoopTests, PreparationSendsEntriesTheGBufferCannotTakeForward)
{
    Camera& camera = Begin("Prepare");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    Material& forwardOnly = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddNode(&deferred, Vector3f(0, 0, 0));                                  // 0: the G-buffer
    AddNode(&forwardOnly, Vector3f(0, 0, 1));                               // 1: no deferred pass
    AddNode(&deferred, Vector3f(0, 0, 2)).lightmapIndex = 3;                // 2: lightmapped
    AddNode(&deferred, Vector3f(0, 0, 3)).rendererFlags = 4u << BaseRenderer::kLightProbeShift;  // 3: custom probes (mode 5)
    RenderNode& layered = AddNode(&deferred, Vector3f(0, 0, 4));            // 4: layer 9
    layered.layer = 9;
    // The entries are not sorted here, so entry i is node i and the checks below can index the
    // per-entry arrays by node.
    const dynamic_array<RenderObjectEntry> entries = Entries(camera);

    struct Case
    {
        const char* what;
        int32_t shadowMask;
        bool mainLightBaked;
        std::vector<uint32_t> forward;
    };
    const Case cases[] = {
        { "plain", kDeferredShadowMaskNone, false, { 1 } },
        { "a shadow mask without a fifth target: every lightmapped entry", kDeferredShadowMaskUnavailable, false, { 1, 2 } },
        { "a shadow mask in target 4", kDeferredShadowMaskTarget4, false, { 1 } },
        { "a baked main light: lightmapped entries and those of probe mode 2 and up", kDeferredShadowMaskNone, true, { 1, 2, 3 } },
    };
    for (const Case& c : cases)
    {
        DeferredPrepareSettings settings;
        settings.shadowMaskMode = c.shadowMask;
        settings.mainLightBaked = c.mainLightBaked;
        settings.excludedLayers = (1u << 9) | (1u << 12);
        dynamic_array<RenderObjectEntry> forward(kMemTempAlloc);
        // New outputs for each case keep flags, sub-shaders and layers of the one before from
        // showing in this one.
        DeferredPreparation preparation;
        PrepareDeferredObjects(m_Queue, entries, settings, forward, preparation);
        std::vector<uint32_t> nodes;
        for (const RenderObjectEntry& entry : forward)
            nodes.push_back(entry.nodeIndex);
        EXPECT_EQ(c.forward, nodes) << c.what;
        // The list and the flags must tell the same story: an entry is flagged 1 exactly when its
        // node is in the forward list.
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(std::find(nodes.begin(), nodes.end(), entries[i].nodeIndex) != nodes.end(), preparation.forwardFlags[i] == 1) << c.what << " " << i;
        // Node 1 has no deferred sub-shader whatever the settings, so its index is -1 in every
        // case.
        EXPECT_EQ(-1, preparation.subShaders[1]) << c.what;
        // Only layer 9 holds G-buffer objects of the two excluded layers.
        EXPECT_EQ(1u << 9, preparation.layers.excludedMask) << c.what;
        // Layer 12 is excluded too but no node uses it, so layer 9 is the first to take a bit and
        // gets the highest, 3.
        EXPECT_EQ(3, preparation.layers.bitOfLayer[9]) << c.what;
    }
}

// Each node's box reaches 0.5 from its centre. Nodes 0 and 3 are receivers in range, node 1 is too
// far and node 2 receives nothing, so the bounds must be the union of boxes 0 and 3 alone.
TEST_F(DeferredRenderLoopTests, ShadowReceiversInRangeGrowTheBoundsAndFlagForwardReceivers)
{
    Camera& camera = Begin("Receivers");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    Material& forwardOnly = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddNode(&deferred, Vector3f(1, 0, 0)).rendererFlags = BaseRenderer::kReceiveShadowsBit;     // depth 10
    AddNode(&deferred, Vector3f(0, 0, 40)).rendererFlags = BaseRenderer::kReceiveShadowsBit;    // depth 50: out
    AddNode(&deferred, Vector3f(0, 5, 0));                                                     // receives nothing
    // Depth 20.4 minus its half size 0.5 is within 20.
    AddNode(&forwardOnly, Vector3f(0, 0, 10.4f)).rendererFlags = BaseRenderer::kReceiveShadowsBit;
    DeferredPrepareSettings settings;
    settings.shadowDistance = 20.0f;
    // With the axis along z, a box's half size along the view is its z half size, 0.5.
    settings.viewAxis = Vector3f(0, 0, 1);
    dynamic_array<RenderObjectEntry> forward(kMemTempAlloc);
    DeferredPreparation preparation;
    PrepareDeferredObjects(m_Queue, Entries(camera), settings, forward, preparation);
    EXPECT_TRUE(preparation.forwardReceivers);
    // The near end comes from node 0 (0 - 0.5) and the far end from node 3 (10.4 + 0.5). Node 3 is
    // drawn forward, so receivers count towards the bounds whichever way they are drawn.
    EXPECT_FLOAT_EQ(-0.5f, preparation.receiverBounds.m_Min.z);
    EXPECT_FLOAT_EQ(10.9f, preparation.receiverBounds.m_Max.z);
    EXPECT_FLOAT_EQ(1.5f, preparation.receiverBounds.m_Max.x);
    // Node 2 at y = 5 would have raised this to 5.5.
    EXPECT_FLOAT_EQ(0.5f, preparation.receiverBounds.m_Max.y) << "the node that receives nothing stays out";
}

TEST_F(DeferredRenderLoopTests, LightLayerStencilBits)
{
    LightLayerStencilMap map;
    // Five layers compete for four bits: 2, 5, 6 and 20 take bits 3, 2, 1 and 0, and 31 comes too
    // late.
    BuildLightLayerStencilMap(map, (1u << 2) | (1u << 5) | (1u << 6) | (1u << 20) | (1u << 31));
    // The count includes the layer that got no bit, so it can exceed 4 and is no count of the bits
    // in use.
    EXPECT_EQ(5, map.count);
    // Pairs of layer and expected bit. Layer 0 is not excluded and layer 31 is past the fourth;
    // both read -1, so the bit alone can't tell the two apart.
    const int expected[][2] = { { 2, 3 }, { 5, 2 }, { 6, 1 }, { 20, 0 }, { 31, -1 }, { 0, -1 } };
    for (const auto& e : expected)
        EXPECT_EQ(e[1], map.bitOfLayer[e[0]]) << "layer " << e[0];
    // A light leaving out layers 5 and 31 (31 has no bit) excludes bit 2 only.
    EXPECT_EQ(1u << 2, GetLightStencilExcludeBits(~((1u << 5) | (1u << 31)), map));
    // A mask with every layer set leaves none out, so no stencil bit is excluded.
    EXPECT_EQ(0u, GetLightStencilExcludeBits(~0u, map));

    ActiveLights lights;
    EXPECT_EQ(0u, GetLayersExcludedByLights(lights));
    ActiveLight a, b, none;
    a.cullingMask = ~(1u << 4);
    b.cullingMask = ~(1u << 7);
    // A zero mask taken into the AND would make it 0, and its complement would exclude all 32
    // layers. Skipped, it leaves ~(bit 4 | bit 7), whose complement is just layers 4 and 7.
    none.cullingMask = 0;
    lights.lights.push_back(a);
    lights.lights.push_back(none);
    lights.lights.push_back(b);
    EXPECT_EQ((1u << 4) | (1u << 7), GetLayersExcludedByLights(lights)) << "a light lighting nothing counts for nothing";
    lights.lights.clear();
}

// Distances are chosen to oppose the expected order: the batched node is the farthest and comes
// first, while node 0 is the nearest and comes last because of its lightmap index 5. Distance
// decides only between nodes 3 and 1, which share index 2.
TEST_F(DeferredRenderLoopTests, OpaqueOrderWithoutDistancePutsStaticBatchesFirstThenLightmaps)
{
    Camera& camera = Begin("Order");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    AddNode(&deferred, Vector3f(0, 0, 0)).lightmapIndex = 5;     // 0
    AddNode(&deferred, Vector3f(0, 0, 9)).lightmapIndex = 2;     // 1
    RenderNode& batched = AddNode(&deferred, Vector3f(0, 0, 30)); // 2: static batch
    // A non-zero sub-mesh count is what marks the node as part of a static batch.
    batched.subMeshCount = 1;
    AddNode(&deferred, Vector3f(0, 0, 1)).lightmapIndex = 2;     // 3: nearer than 1
    dynamic_array<RenderObjectEntry> entries = Entries(camera);
    std::sort(entries.begin(), entries.end(),
              [this](const RenderObjectEntry& a, const RenderObjectEntry& b) { return CompareDeferredEntries(m_Queue, false, a, b); });
    std::vector<uint32_t> order;
    for (const RenderObjectEntry& entry : entries)
        order.push_back(entry.nodeIndex);
    EXPECT_EQ((std::vector<uint32_t>{ 2, 3, 1, 0 }), order);
}

TEST_F(DeferredRenderLoopTests, DrawStateKeyReasons)
{
    // Two ints supply two distinct addresses. The keys are compared by pointer value, so nothing
    // has to exist behind them.
    int materials[2];
    DeferredDrawStateKey base;
    base.material = reinterpret_cast<const SharedMaterialData*>(&materials[0]);
    base.pass = &materials[0];
    // The low 15 bits hold the sub-shader index, here 3; the cases below set bits above them.
    base.flags = 3;
    base.lightmaps = 0xFFFFFFFFu;
    base.stencilRef = 0x80;
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so the address array is
        // passed in as an argument.
        void (*change)(DeferredDrawStateKey&, int*);
        int reason;
    };
    const Case cases[] = {
        { "equal", [](DeferredDrawStateKey&, int*) {}, 0 },
        { "another shader only", [](DeferredDrawStateKey& k, int* m) { k.shader = reinterpret_cast<const Shader*>(m); }, 0 },
        { "material", [](DeferredDrawStateKey& k, int* m) { k.material = reinterpret_cast<const SharedMaterialData*>(m + 1); }, 3 },
        { "pass", [](DeferredDrawStateKey& k, int* m) { k.pass = m + 1; }, 4 },
        { "negative scale", [](DeferredDrawStateKey& k, int*) { k.flags |= 1u << 15; }, 5 },
        { "bit 17", [](DeferredDrawStateKey& k, int*) { k.flags |= 1u << 17; }, 6 },
        { "LOD fade", [](DeferredDrawStateKey& k, int*) { k.flags |= 1u << 16; }, 1 },
        { "lightmaps", [](DeferredDrawStateKey& k, int*) { k.lightmaps = 7; }, 14 },
        { "a layer bit", [](DeferredDrawStateKey& k, int*) { k.stencilRef |= 0x04; }, 8 },
        { "the unlightmapped bit", [](DeferredDrawStateKey& k, int*) { k.stencilRef |= 0x40; }, 1 },
    };
    for (const Case& c : cases)
    {
        // Every case starts from a copy of base and changes one field, so the reason returned can
        // come from that field alone. Bit 0x04 lies within the layer bits 0x0F and gives 8, while
        // 0x40 lies outside them and gives 1.
        DeferredDrawStateKey other = base;
        c.change(other, materials);
        EXPECT_EQ(c.reason, CompareDrawStateKeys(base, other)) << c.what;
    }
}

// A node drawing from instance records of its own needs the pass's procedural variant: its key
// differs from an otherwise equal node's, so the pass is applied again between the two.
TEST_F(DeferredRenderLoopTests, AProceduralInstancingNodeAppliesThePassAgain)
{
    Material& material = MakeMaterial(MakeShader({"DEFERRED"}));
    AddNode(&material, Vector3f(0, 0, 0)).drawFlags = 1;
    AddNode(&material, Vector3f(0, 0, 0)).drawFlags = 1 | kRenderNodeProceduralInstancing;
    // Entry, material, pass and sub-shader are the same for both keys, so only the node's draw
    // flags can make them differ.
    const RenderObjectEntry entry{};
    LightLayerStencilMap layers;
    BuildLightLayerStencilMap(layers, 0);
    const DeferredDrawStateKey plain = MakeDeferredDrawStateKey(nullptr, entry, nullptr, 0, m_Queue.GetNode(0), 0, layers);
    const DeferredDrawStateKey procedural = MakeDeferredDrawStateKey(nullptr, entry, nullptr, 0, m_Queue.GetNode(1), 0, layers);
    EXPECT_EQ(0u, plain.flags & (1u << 18));
    EXPECT_EQ(1u << 18, procedural.flags & (1u << 18));
    // Bit 18 has no reason of its own and falls under the other flag bits, reason 1.
    EXPECT_EQ(1, CompareDrawStateKeys(plain, procedural));
    // Two procedural nodes still compare equal: the bit separates them from ordinary nodes, not
    // from each other.
    EXPECT_EQ(0, CompareDrawStateKeys(procedural, MakeDeferredDrawStateKey(nullptr, entry, nullptr, 0, m_Queue.GetNode(1), 0, layers)));
}

// Checks shape, raster and depth choices light by light, then the stencil states the light draw
// and the volume marking use, with each mask built from the bits of the deferred stencil.
TEST_F(DeferredRenderLoopTests, LightShapesStencilAndCulling)
{
    struct Case
    {
        const char* what;
        ActiveLight light;
        // A quad serves lights without a bounded shape and those cut by both planes, where neither
        // the front nor the back faces of a mesh are sure to survive clipping.
        bool quad;
        // Marking a volume first needs the whole mesh in view, so a light that crosses either
        // plane does without it; so does the mixed light.
        bool volume;
        // When the near plane cuts the mesh, its front faces may be clipped away. The back faces
        // are drawn instead, with a greater test that passes where the scene lies in front of
        // them.
        CullMode cull;
        uint8_t depthFunc;
    };
    const Case cases[] = {
        { "directional", LightOf(kLightDirectional, 0, false, false), true, false, CullMode::Back, kCompareLessEqual },
        { "point inside the view", LightOf(kLightPoint, 0, false, false), false, true, CullMode::Back, kCompareLessEqual },
        { "point cutting the near plane", LightOf(kLightPoint, 0, true, false), false, false, CullMode::Front, kCompareGreater },
        { "spot cutting the far plane", LightOf(kLightSpot, 0, false, true), false, false, CullMode::Back, kCompareLessEqual },
        { "point cutting both", LightOf(kLightPoint, 0, true, true), true, false, CullMode::Back, kCompareLessEqual },
        { "mixed point", LightOf(kLightPoint, 1, false, false), false, false, CullMode::Back, kCompareLessEqual },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.quad, DeferredLightAsQuad(c.light)) << c.what;
        EXPECT_EQ(c.volume, DeferredLightUsesStencilVolume(c.light)) << c.what;
        GfxRasterState raster;
        GfxDepthState depth;
        DeferredLightRasterAndDepth(c.light, raster, depth);
        EXPECT_EQ(c.cull, raster.cullMode) << c.what;
        EXPECT_EQ(c.depthFunc, depth.depthFunc) << c.what;
        // Lights test against the G-buffer's depth and must leave it unchanged for the lights
        // drawn after them.
        EXPECT_FALSE(depth.depthWrite) << c.what;
    }
    // The limit itself belongs to the icosahedron: 0.25 still gets it, and 0.26 is already past
    // it.
    EXPECT_STREQ("icosphere.fbx", PointLightMeshName(0.26f));
    EXPECT_STREQ("icosahedron.fbx", PointLightMeshName(0.25f));

    // The light's test: covered pixels of its layers; bake mode 1 only unlightmapped ones; a
    // volume light also its volume's mark, which it clears.
    int reference = 0;
    GfxStencilState plain = DeferredLightStencilState(LightOf(kLightDirectional, 0, false, false), 0x04, false, &reference);
    EXPECT_EQ(0x80, reference);
    // The mask is 0x80 | 0x04. A covered pixel of the left-out layer reads 0x84, which is not the
    // reference 0x80, so it fails; one without that bit reads 0x80 and passes.
    EXPECT_EQ(0x84, plain.readMask) << "a layer the light leaves out fails the equal test";
    EXPECT_EQ(kCompareEqual, plain.frontCompare);
    EXPECT_EQ(0, plain.frontPass);
    GfxStencilState mixed = DeferredLightStencilState(LightOf(kLightPoint, 1, false, false), 0, false, &reference);
    // 0x80 | 0x40: a lightmapped pixel lacks the 0x40 bit, reads 0x80 and is not lit.
    EXPECT_EQ(0xC0, reference);
    EXPECT_EQ(0xC0, mixed.readMask);
    GfxStencilState volume = DeferredLightStencilState(LightOf(kLightPoint, 0, false, false), 0, true, &reference);
    EXPECT_EQ(0x90, reference);
    EXPECT_EQ(0x90, volume.readMask);
    // Writing is limited to the mark 0x10, so clearing it leaves the covered and layer bits for
    // the next light.
    EXPECT_EQ(0x10, volume.writeMask);
    EXPECT_EQ(1, volume.frontPass);
    EXPECT_EQ(1, volume.backDepthFail);
    GfxStencilState marking = StencilVolumeStencilState(0);
    EXPECT_EQ(kCompareAlways, marking.frontCompare);
    // Inverting works by parity. A surface inside the volume fails depth against the back faces
    // only and ends marked; one in front of the volume fails against both sides, is inverted twice
    // and ends unmarked; one behind it fails against neither.
    EXPECT_EQ(5, marking.frontDepthFail) << "depth-fail inverts the mark";
    // With layers to leave out, the marking tests the stencil instead of passing everywhere.
    EXPECT_EQ(kCompareNotEqual, StencilVolumeStencilState(0x04).backCompare);
}

TEST_F(DeferredRenderLoopTests, ARenderMakesAndClearsTheGBufferAndLightsEvenWithoutObjects)
{
    Camera& camera = Begin("Empty");
    DeferredShadingOutput out;
    EXPECT_TRUE(Render(camera, &out).empty());
    EXPECT_EQ(1, Events("RenderDeferred.GBuffer"));
    EXPECT_EQ(1, Events("RenderDeferred.Lighting"));
    EXPECT_EQ(1, Events("RenderDeferred.FinalPass"));
    // The loop leaves its targets in the stack, so they can still be looked up after the render.
    for (int kind : { kBuiltinTemporaryGBuffer0, kBuiltinTemporaryGBuffer1, kBuiltinTemporaryGBuffer2, kBuiltinTemporaryGBuffer3 })
        EXPECT_NE(nullptr, m_Stack.GetTemporaryBuiltin(kind)) << kind;
    EXPECT_EQ(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryGBuffer4)) << "no shadow mask";
    // The flags are bits: 1 colour, 2 depth, 4 stencil, so 7 clears all three at once.
    const auto cleared = std::find_if(m_Device.clears.begin(), m_Device.clears.end(),
                                      [](const RenderTestDevice::ClearCall& c) { return c.flags == 7 && c.color.r == 0.0f && c.color.a == 0.0f; });
    EXPECT_NE(m_Device.clears.end(), cleared) << "the G-buffer cleared to black with depth and stencil";
    EXPECT_FALSE(out.createdDepth) << "the recording device copies no depth";
}

TEST_F(DeferredRenderLoopTests, OnlyDeferredEntriesReachTheGBufferAndTheOthersComeBack)
{
    Camera& camera = Begin("Split");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED", "SHADOWCASTER"}));
    Material& forwardOnly = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddNode(&deferred, Vector3f(0, 0, 0));
    AddNode(&forwardOnly, Vector3f(0, 0, 1));
    AddNode(&deferred, Vector3f(0, 0, 2));
    EXPECT_EQ((std::vector<uint32_t>{ 1 }), Render(camera));
    std::vector<uint32_t> drawn = s_Draws;
    // Which nodes were drawn matters here, not their order, so the list is sorted before
    // comparing.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ((std::vector<uint32_t>{ 0, 2 }), drawn);
}

TEST_F(DeferredRenderLoopTests, TheCameraChoosesTheDistanceOrderAndTheStencilClearAfterLighting)
{
    Camera& camera = Begin("Sorted");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    // In distance buckets of their own; by lightmap index the far one comes first.
    AddNode(&deferred, Vector3f(0, 0, 40)).lightmapIndex = 1;
    // Depth 10 with lightmap 4 against node 0's depth 50 with lightmap 1: the two orders give
    // opposite results, so the draws show which one was used.
    AddNode(&deferred, Vector3f(0, 0, 0)).lightmapIndex = 4;
    // Counts clears of the stencil alone, over both renders. The first must add none, so the
    // single one found later belongs to the second.
    const auto stencilClears = [this] {
        return std::count_if(m_Device.clears.begin(), m_Device.clears.end(), [](const RenderTestDevice::ClearCall& c) { return c.flags == 4; });
    };
    camera.SetOpaqueSortMode(1);
    Render(camera);
    EXPECT_EQ((std::vector<uint32_t>{ 1, 0 }), s_Draws) << "front to back";
    EXPECT_EQ(0, stencilClears());

    // Draws are appended render after render; without this the second list would start with the
    // first one's nodes.
    s_Draws.clear();
    m_Stack.ReleaseTemporaries();
    camera.SetOpaqueSortMode(2);
    camera.SetClearStencilAfterLightingPass(true);
    Render(camera);
    EXPECT_EQ((std::vector<uint32_t>{ 0, 1 }), s_Draws) << "no distance order: the lightmap indices decide";
    EXPECT_EQ(1, stencilClears());
    EXPECT_EQ(4u, m_Device.clears.back().flags) << "the stencil cleared once the lights are drawn";
}

TEST_F(DeferredRenderLoopTests, NothingWithoutTheDeferredMaterial)
{
    Camera& camera = Begin("NoMaterial");
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Mode = 0;
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    AddNode(&deferred, Vector3f(0, 0, 0));
    // The forward list is empty as well: the loop returns before splitting, so the node is neither
    // drawn nor handed back.
    EXPECT_TRUE(Render(camera).empty());
    EXPECT_TRUE(s_Draws.empty());
    EXPECT_EQ(0, Events("RenderDeferred.GBuffer"));
}

TEST_F(DeferredRenderLoopTests, HDRDrawsLightsIntoTheCameraTargetAndSkipsTheFinalCopy)
{
    // HDR is turned on in every tier, so the test doesn't depend on which tier is active.
    for (int tier = 0; tier < 3; ++tier)
        m_Settings->GetTierSettings(tier).useHDR = true;
    GetGraphicsCaps().formatCaps[kFormatRGBA16_SFloat] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(256, 128, kRTDepth24Stencil, kFormatRGBA16_SFloat, 0);
    ASSERT_NE(nullptr, target);
    // Begin is not used here, because HDR and the target texture must be set on the camera before
    // the stack is initialised from it.
    Camera& camera = MakeCamera("HDR", Vector3f(0, 0, -10));
    camera.SetHDR(true);
    camera.SetTargetTexture(target);
    m_Stack.InitForSingleCamera(camera);
    GetRenderManager().SetCurrentCamera(&camera, &m_Stack);
    // Without these two conditions the loop would take the LDR path and the checks below would
    // test something else.
    ASSERT_TRUE(m_Stack.IsHDR());
    ASSERT_EQ(target, camera.GetCurrentTargetTexture());
    Render(camera);
    EXPECT_EQ(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryGBuffer3)) << "the camera target is the light buffer";
    EXPECT_NE(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryGBuffer2));
    EXPECT_EQ(0, Events("RenderDeferred.FinalPass"));
    // The camera must drop the texture before it goes back to the buffer manager, or it would keep
    // a target it no longer holds.
    camera.SetTargetTexture(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(target);
}

TEST_F(DeferredRenderLoopTests, QualityHardShadowsTurnASoftLightHard)
{
    Camera& camera = Begin("Shadows");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    AddNode(&deferred, Vector3f(0, 0, 0)).rendererFlags = BaseRenderer::kReceiveShadowsBit;
    ActiveLight& point = AddLight(kLightPoint, Vector3f(0, 2, 0), true);
    // The active light gives only const access to its shared data, so the cast is needed to ask
    // for soft shadows, type 2. The quality's limit must then be what lowers it to 1.
    const_cast<SharedLightData*>(point.light)->m_Shadows.m_Type = 2;
    Quality().shadows = 1;
    Render(camera);
    ASSERT_EQ(1, m_Provider.createdJobs);
    EXPECT_EQ(1, m_Provider.renderedMaps);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(m_Provider.keywordShadowTypes.empty());
    for (int32_t type : m_Provider.keywordShadowTypes)
        EXPECT_EQ(1, type);
    EXPECT_EQ(1, m_Provider.destroyedJobs) << "the light list dropped its job";

    m_Provider.keywordShadowTypes.clear();
    // Same light, higher limit: type 2 now gets through, which shows the first render lowered the
    // type for itself and did not change the light.
    Quality().shadows = 2;
    camera.GetRenderLoop();
    Render(camera);
    ASSERT_FALSE(m_Provider.keywordShadowTypes.empty());
    EXPECT_EQ(2, m_Provider.keywordShadowTypes.back());
}

TEST_F(DeferredRenderLoopTests, ACameraDestroyedByTheShadowServicesEndsTheRender)
{
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    AddNode(&deferred, Vector3f(0, 0, 0)).rendererFlags = BaseRenderer::kReceiveShadowsBit;
    AddLight(kLightPoint, Vector3f(0, 2, 0), true);
    // Two rounds, told apart by a pointer to the hook member: the camera is destroyed while the
    // shadow job is scheduled, then while its map is rendered.
    for (int32_t DeferredTestShadowProvider::*hook : { &DeferredTestShadowProvider::destroyOnSchedule, &DeferredTestShadowProvider::destroyOnRender })
    {
        m_Device.ClearCalls();
        Camera& camera = Begin("Destroyed");
        // The hook takes the game object's ID and is back at 0 once it has fired. After Render the
        // camera reference is dead and must not be used.
        m_Provider.*hook = camera.GetGameObject().GetInstanceID();
        Render(camera);
        EXPECT_EQ(0, m_Provider.*hook) << "the hook ran";
        EXPECT_EQ(0, Events("RenderDeferred.FinalPass")) << "nothing after the camera went";
        // Both counters run on over the two rounds, so the totals are compared and a job kept from
        // either round would show.
        EXPECT_EQ(m_Provider.createdJobs, m_Provider.destroyedJobs) << "every job released";
        m_Stack.ReleaseTemporaries();
        // The render manager still points at the destroyed camera, so it is reset before the next
        // round makes a new one.
        GetRenderManager().SetCurrentCamera(nullptr, nullptr);
    }
}

TEST_F(DeferredRenderLoopTests, AShadowMaskOnFourTargetsSendsLightmappedEntriesForwardAndOnFiveTakesTarget4)
{
    Camera& camera = Begin("ShadowMask");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    AddNode(&deferred, Vector3f(0, 0, 0)).lightmapIndex = 2;
    AddNode(&deferred, Vector3f(0, 0, 1));
    // A mixed directional light is what makes the loop want a shadow mask.
    m_Results.activeLights.hasMixedDirectional = 1;
    // The mask goes into target 4, the fifth, so four targets are one too few: node 0 goes forward
    // for its lightmap while node 1 stays.
    GetGraphicsCaps().maxRenderTargets = 4;
    EXPECT_EQ((std::vector<uint32_t>{ 0 }), Render(camera));
    EXPECT_EQ(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryGBuffer4));
    m_Stack.ReleaseTemporaries();
    GetGraphicsCaps().maxRenderTargets = 5;
    EXPECT_TRUE(Render(camera).empty());
    EXPECT_NE(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryGBuffer4)) << "the shadow mask's target, cleared white";
    // A separate clear of colour alone, so it leaves the depth and stencil shared with the other
    // targets untouched.
    EXPECT_NE(m_Device.clears.end(), std::find_if(m_Device.clears.begin(), m_Device.clears.end(), [](const RenderTestDevice::ClearCall& c) {
        return c.flags == 1 && c.color.r == 1.0f && c.color.a == 1.0f;
    }));
}

// A cube capture draws its faces in user-backface mode on some devices: every reset of the
// loop (after shadow set-up, before the G-buffer, the lights, the reflections and the final
// pass) goes back to the mode the render began in, not to front faces.
TEST_F(DeferredRenderLoopTests, ARenderKeepsTheWindingModeItBeganIn)
{
    Camera& camera = Begin("Capture");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED", "SHADOWCASTER"}));
    AddNode(&deferred, Vector3f(0, 0, 0));
    AddLight(kLightPoint, Vector3f(0, 1, 0), true);
    // Both modes are needed: a reset to a fixed mode would match one of them by chance.
    for (bool mode : { true, false })
    {
        m_Device.SetUserBackfaceMode(mode);
        // The call above is recorded too. Clearing after it leaves just the changes the loop
        // itself makes.
        m_Device.userBackface.clear();
        Render(camera);
        ASSERT_FALSE(m_Device.userBackface.empty());
        EXPECT_EQ(mode, m_Device.userBackface.back()) << mode;
        EXPECT_EQ(mode, m_Device.GetBuiltinState().userBackface) << mode;
        for (bool set : m_Device.userBackface)
            EXPECT_EQ(mode, set);
        m_Stack.ReleaseTemporaries();
    }
}

// Both eyes in one pass: a light drawn as a full-screen quad loads its box, a shadowed light sets
// the camera's mono matrices around its map, and each set the camera's matrices back; every
// light is still drawn with each eye's own view, the eyes have theirs after the loop, and the map
// rendered for the pass is kept for the frame's later passes.
TEST_F(DeferredRenderLoopTests, InOnePassEveryLightKeepsTheEyesMatricesAndTheMapIsKept)
{
    // The device only has to report itself active. It lives on this stack, so it must be
    // unregistered before the test returns.
    struct ActiveVRDevice final : IVRDevice
    {
        bool IsActive() const override { return true; }
    } vr;
    SetIVRDevice(&vr);
    Camera& camera = Begin("Eyes");
    Material& deferred = MakeMaterial(MakeShader({"DEFERRED"}));
    AddNode(&deferred, Vector3f(0, 0, 0)).rendererFlags = BaseRenderer::kReceiveShadowsBit;
    AddLight(kLightDirectional, Vector3f(0, 5, 0));
    AddLight(kLightDirectional, Vector3f(0, 6, 0));
    const ActiveLight& shadowed = AddLight(kLightPoint, Vector3f(0, 2, 0), true);
    AddLight(kLightPoint, Vector3f(1, 0, 0));
    Quality().shadowProjection = 0; // a close fit: mono keeps no map
    m_Device.InitializeStereo(nullptr);
    m_Device.SetStereoMode(1);
    Matrix4x4f eyeViews[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        // The eyes are shifted 0.03 to either side, so their views differ from each other and from
        // the mono view, and a wrong matrix shows in the comparison.
        eyeViews[eye].SetTranslate(Vector3f(eye == 0 ? 0.03f : -0.03f, 0.0f, 10.0f));
        m_Device.SetStereoMatrix(eye, kStereoMatrixView, eyeViews[eye]);
    }
    // The checks below index this record by position, so it has to start empty at the render.
    m_Device.eyeViewsAtDepthStates.clear();
    Render(camera);
    // Depth states: the G-buffer's; two per light (its pass's, then its own) for the second
    // directional's quad (under the box), the shadowed point, the point and the main light's
    // quad; the final pass's. The points' volumes come after a quad and a map.
    ASSERT_EQ(10u, m_Device.eyeViewsAtDepthStates.size());
    // State 0 is the G-buffer's and 1 and 2 the second directional's, so 3 to 6 are the two
    // points': the draws that follow a quad and a shadow map.
    for (size_t draw = 3; draw <= 6; ++draw)
        for (int eye = 0; eye < 2; ++eye)
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(eyeViews[eye].m_Data[i], m_Device.eyeViewsAtDepthStates[draw][size_t(eye)].m_Data[i]) << draw << " " << eye << " " << i;
    for (int eye = 0; eye < 2; ++eye)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(eyeViews[eye].m_Data[i], m_Device.GetStereoMatrix(eye, kStereoMatrixView).m_Data[i]) << "after the loop " << eye;
    EXPECT_EQ(1, m_Provider.renderedMaps);
    // The kept map is filed under the instance ID of the light's owner.
    EXPECT_NE(nullptr, FindPersistentShadowMap(camera.GetPersistentShadowMaps(), shadowed.light->m_OwnerInstanceID));
    ClearPersistentShadowMaps(camera.GetPersistentShadowMaps());
    m_Device.SetStereoMode(0);
    SetIVRDevice(nullptr);
}
