// The render loops on the recording device: the opaque/transparent split at queue 2500, the
// sort distance, the forward loop's pass filter and both sort orders as drawn, custom nodes
// over several recording jobs, the batcher's keys, the per-draw LOD fade, the dynamic property
// sheet, the lightmap binding per node, and the frame age a render loop context may reach.
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/RenderNodes/DynamicPropertySheet.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Rendering/RenderNodes/ParticleGeometryPass.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>
#include <vector>

namespace
{
    // Adds to RenderTestFixture the steps the tests repeat. A test fills the queue with nodes,
    // makes a context for a camera, then builds entries and either draws them or prepares forward
    // items. Expected draws are compared with s_Draws, which holds node indices in the order they
    // were drawn; a node's index is the number of nodes added before it.
    class RenderLoopTests : public RenderTestFixture
    {
    protected:
        // Prepare, sort and draw the list the context's entries put the nodes in.
        void DrawList(RenderLoopContext& context, bool opaque)
        {
            // Builds the entries afresh from the queue on each call, so a test may add nodes
            // between two calls on one context and the second call sees them. The build fills both
            // lists whichever one is then drawn.
            BuildRenderObjectEntries(context);
            DoForwardShaderRenderLoop(context, opaque ? context.opaque : context.transparent, opaque, false, false, 0);
        }

        // An orthographic camera at z = -10 looking along +z.
        Camera& OrthographicCamera()
        {
            // With the camera at z = -10 a node at z has a view depth of z + 10, the number to use
            // when tracing the expected orders: a node at z = 5 lies at depth 15.
            Camera& camera = MakeCamera("Loop", Vector3f(0, 0, -10));
            camera.SetOrthographic(true);
            return camera;
        }

        // The forward items of the context's opaque entries, built again from the queue.
        void PrepareOpaqueItems(RenderLoopContext& context, dynamic_array<ForwardRenderItem>& items)
        {
            BuildRenderObjectEntries(context);
            // Items refer to their entries by index into context.opaque, so items left from before
            // the rebuild would point into a list that has since been replaced. They are dropped
            // together with it.
            items.clear();
            PrepareForwardRenderItems(context, context.opaque, items, m_Lights);
        }

        ForwardLightsBuffer m_Lights;
    };
}

TEST_F(RenderLoopTests, QueuesUpTo2500AreOpaqueAndShadowOnlyNodesGiveNoEntries)
{
    Camera& camera = OrthographicCamera();
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}));
    // The values sit on both sides of the split and alternate between the lists, so the checks
    // below also show that each list keeps node order: 2500 stays before 2000 in the opaque list,
    // since building does not sort.
    const int32_t queues[] = { 2500, 2501, 2000, 3000 };
    for (int32_t queue : queues)
        AddNode(&material, Vector3f(0, 0, 0)).materials->customRenderQueue = queue;
    // This node uses the same opaque material as the others but sets no custom queue. If it gave
    // an entry, one of the lists would hold three instead of two.
    RenderNode& shadowsOnly = AddNode(&material, Vector3f(0, 0, 0));
    shadowsOnly.rendererFlags = 3u << BaseRenderer::kCastShadowsShift;
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    BuildRenderObjectEntries(context);
    ASSERT_EQ(2u, context.opaque.size());
    ASSERT_EQ(2u, context.transparent.size());
    EXPECT_EQ(2500, context.opaque[0].queue);
    EXPECT_EQ(2000, context.opaque[1].queue);
    EXPECT_EQ(2501, context.transparent[0].queue);
    EXPECT_EQ(3000, context.transparent[1].queue);
    // Without a custom queue the shader's queue decides.
    Material& transparent = MakeMaterial(MakeShader({"ALWAYS"}, "Transparent"));
    AddNode(&transparent, Vector3f(0, 0, 0));
    // The second build replaces the lists instead of adding to them: the transparent one goes from
    // two entries to three (2501, 3000 and the new node's 3000), where appending would have given
    // five.
    BuildRenderObjectEntries(context);
    EXPECT_EQ(3u, context.transparent.size());
    EXPECT_EQ(3000, context.transparent.back().queue);
}

TEST_F(RenderLoopTests, EveryDrawnMaterialOfANodeGivesAnEntryWithItsOwnMaterialsWords)
{
    Camera& camera = OrthographicCamera();
    Material& opaque = MakeMaterial(MakeShader({"ALWAYS"}));
    Material& transparent = MakeMaterial(MakeShader({"ALWAYS"}, "Transparent"));
    // These two nodes take indices 0 and 1, so their entries come first in the lists and serve as
    // the reference for what each material should give. Their shared data is then put into the
    // slots of the nodes made below.
    SharedMaterialData* const o = AddNode(&opaque, Vector3f(0, 0, 0)).materials[0].sharedData;
    SharedMaterialData* const t = AddNode(&transparent, Vector3f(0, 0, 1)).materials[0].sharedData;
    // Four slots a node, so more entries than nodes (past the room the lists were given): one
    // material under two queues, a slot without data between them, then the other material.
    const RenderNodeMaterial slots[4] = { { o, -1 }, { nullptr, -1 }, { o, 3000 }, { t, -1 } };
    constexpr int kNodes = 6;
    std::vector<RenderNodeMaterial> storage;
    // The nodes keep raw pointers into this vector. Room for all 24 slots is taken up front
    // because a reallocation while later nodes insert theirs would leave the earlier nodes
    // pointing at freed memory.
    storage.reserve(kNodes * 4);
    for (int n = 0; n < kNodes; ++n)
    {
        RenderNode& node = AddNode(nullptr, Vector3f(0, 0, float(n)));
        // The address is taken before the insert, at the place where this node's four slots are
        // about to go: node n of the loop starts at slot 4 * n. This holds only while the vector
        // stays within its reserved room.
        node.materials = storage.data() + storage.size();
        storage.insert(storage.end(), slots, slots + 4);
        node.materialCount = 4;
    }
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    BuildRenderObjectEntries(context);
    // Each six-node group member gives one opaque entry (slot 0) and two transparent ones (slots 2
    // and 3), the slot without data none. With the two reference nodes that makes 7 and 13, so 20
    // entries from 8 nodes.
    ASSERT_EQ(size_t(1 + kNodes), context.opaque.size());
    ASSERT_EQ(size_t(1 + 2 * kNodes), context.transparent.size());
    const RenderObjectEntry& ownOpaque = context.opaque[0];
    const RenderObjectEntry& ownTransparent = context.transparent[0];
    EXPECT_EQ(3000, ownTransparent.queue);
    for (int n = 0; n < kNodes; ++n)
    {
        // The two reference nodes shift every index. For n = 5 the node is 7, its opaque entry is
        // number 6, and its transparent entries are numbers 11 and 12, in slot order.
        const uint32_t nodeIndex = uint32_t(2 + n);
        const RenderObjectEntry& first = context.opaque[size_t(1 + n)];
        const RenderObjectEntry& requeued = context.transparent[size_t(1 + 2 * n)];
        const RenderObjectEntry& last = context.transparent[size_t(2 + 2 * n)];
        EXPECT_EQ(nodeIndex, first.nodeIndex);
        EXPECT_EQ(nodeIndex, requeued.nodeIndex);
        EXPECT_EQ(nodeIndex, last.nodeIndex);
        EXPECT_EQ(0u, first.materialSlot2);
        // materialSlot2 is twice the slot's index in the node: slot 2 gives 4 and slot 3 gives 6.
        // The empty slot 1 gives no entry but still counts, so later slots keep their numbers.
        EXPECT_EQ(4u, requeued.materialSlot2);
        EXPECT_EQ(6u, last.materialSlot2);
        EXPECT_EQ(uint16_t(2), requeued.subMeshIndex);
        EXPECT_EQ(ownOpaque.shader, first.shader);
        EXPECT_EQ(ownOpaque.shader, requeued.shader);
        EXPECT_EQ(ownTransparent.shader, last.shader);
        EXPECT_EQ(ownOpaque.queue, first.queue);
        EXPECT_EQ(3000, requeued.queue);
        EXPECT_EQ(ownTransparent.queue, last.queue);
        EXPECT_EQ(ownOpaque.batchKey, first.batchKey);
        // The batch key follows the material and not the queue, so the slot moved to queue 3000
        // has the same key as the one left in the opaque list.
        EXPECT_EQ(ownOpaque.batchKey, requeued.batchKey);
        EXPECT_EQ(ownTransparent.batchKey, last.batchKey);
        EXPECT_FLOAT_EQ(float(n) + 10.0f, first.viewDepth);
    }
}

TEST_F(RenderLoopTests, SortDistanceByMode)
{
    Camera& camera = MakeCamera("Sort", Vector3f(0, 0, -10));
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    EXPECT_EQ(kTransparencySortPerspective, context.sortMode);
    struct Case
    {
        int mode;
        Vector3f position;
        float fudge;
        float distance;
    };
    // Traced from the camera at (0, 0, -10): the orthographic point at z = 2 has view z -12, and a
    // fudge of 1.5 makes it -13.5. The perspective point is 5 units away, giving -25, or -(5 + 1)
    // squared = -36 with a fudge of 1. On the y axis the last point lies at 2, so a fudge of 0.5
    // gives -2.5.
    const Case cases[] = {
        // Orthographic: view-space z (the camera looks down -z) minus the fudge.
        { kTransparencySortOrthographic, Vector3f(3, 4, 2), 0.0f, -12.0f },
        { kTransparencySortOrthographic, Vector3f(3, 4, 2), 1.5f, -13.5f },
        // Perspective: minus the squared distance; with a fudge, of the fudged distance.
        { kTransparencySortPerspective, Vector3f(3, 4, -10), 0.0f, -25.0f },
        { kTransparencySortPerspective, Vector3f(3, 4, -10), 1.0f, -36.0f },
        { kTransparencySortCustomAxis, Vector3f(1, 2, 3), 0.5f, -(2.0f + 0.5f) },
    };
    context.sortAxis = Vector3f(0, 1, 0);
    for (const Case& c : cases)
    {
        // The mode is written straight into the context, so each formula is tried with the same
        // camera and the same matrices. Only the custom-axis row has a result worked out from the
        // axis set above.
        context.sortMode = c.mode;
        float distance = 0.0f, viewZ = 0.0f;
        CalculateSortDistance(context, c.position, c.fudge, distance, viewZ);
        EXPECT_FLOAT_EQ(c.distance, distance) << c.mode << " fudge " << c.fudge;
    }
    camera.SetOrthographic(true);
    // The context holds its own copy of the camera's settings, so the change of projection reaches
    // it only through this call. Until then sortMode is still the custom axis left by the last
    // case, which makes the check below a real change.
    SetupRenderLoopCameraParams(context, false);
    EXPECT_EQ(kTransparencySortOrthographic, context.sortMode) << "the default mode of an orthographic camera";
}

TEST_F(RenderLoopTests, OpaqueItemsDrawInSortKeyOrderEvenWhenTheLaterIsNearer)
{
    Camera& camera = OrthographicCamera();
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}));
    AddNode(&material, Vector3f(0, 0, 5), 0x80008001u);   // node 0: later key, nearer
    AddNode(&material, Vector3f(0, 0, 50), 0x80008000u);  // node 1: first key, farther
    AddNode(&material, Vector3f(0, 0, 1), 0x80008000u);   // node 2: first key, nearest
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    DrawList(context, true);
    // Nodes 1 and 2 share the lower key and go before node 0, although node 0 (depth 15) is nearer
    // than node 1 (depth 60). Within the shared key the nearer one leads, so node 2 at depth 11 is
    // first. By distance alone the order would be 2, 0, 1.
    EXPECT_EQ((std::vector<uint32_t>{ 2, 1, 0 }), s_Draws);
}

TEST_F(RenderLoopTests, TransparentItemsOfOneQueueAndKeyDrawFarthestFirst)
{
    Camera& camera = OrthographicCamera();
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}, "Transparent"));
    AddNode(&material, Vector3f(0, 0, 2));
    AddNode(&material, Vector3f(0, 0, 30));
    AddNode(&material, Vector3f(0, 0, 10));
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    DrawList(context, false);
    // The depths are 12, 40 and 20 for nodes 0, 1 and 2. The insertion order matches neither
    // near-to-far nor far-to-near, so the result can come only from sorting.
    EXPECT_EQ((std::vector<uint32_t>{ 1, 2, 0 }), s_Draws);
}

TEST_F(RenderLoopTests, ANodesSortingFudgeMovesItInTheTransparentOrder)
{
    // Orthographic sorting is view depth minus the fudge: the nearer node, pushed 25 units back,
    // draws before the farther one, as two overlapping particle systems would.
    Camera& camera = OrthographicCamera();
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}, "Transparent"));
    AddNode(&material, Vector3f(0, 0, 30));
    // Node 0 at depth 40 sorts at -40. Node 1 at depth 20 sorts at -20 - 25 = -45, which is the
    // smaller value and so counts as the farther one. Without the fudge node 0 would draw first.
    AddNode(&material, Vector3f(0, 0, 10)).sortingFudge = 25.0f;
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    DrawList(context, false);
    EXPECT_EQ((std::vector<uint32_t>{ 1, 0 }), s_Draws);
}

TEST_F(RenderLoopTests, PassFilterKeepsAlwaysPassesOfAMaterialThatDisablesForwardBase)
{
    Camera& camera = OrthographicCamera();
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE", "ALWAYS", "FORWARDADD", "SHADOWCASTER"}));
    AddNode(&material, Vector3f(0, 0, 0));
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    dynamic_array<ForwardRenderItem> items(kMemTempAlloc);
    PrepareOpaqueItems(context, items);
    ASSERT_EQ(2u, items.size()) << "FORWARDBASE and ALWAYS; no additional lights, no shadow caster";
    EXPECT_EQ(kLightModeForwardBase, items[0].GetLightMode());
    // The first item kept for an entry carries kFirstPass. The second is checked for
    // kSeveralPasses, as the object has more than one pass to draw.
    EXPECT_NE(0u, items[0].packed & ForwardRenderItem::kFirstPass);
    EXPECT_NE(0u, items[1].packed & ForwardRenderItem::kSeveralPasses);

    // With one node in the queue the last acquired material data is that node's. Passes are
    // disabled by the id of their light-mode tag, not by index. The items must be prepared again,
    // because the filter's answer is stored in them.
    m_Acquired.back()->m_DisabledPasses.push_back(ShaderTags::FindTagID("FORWARDBASE"));
    PrepareOpaqueItems(context, items);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(kLightModeAlways, items[0].GetLightMode());
    // kFirstPass marks the first pass that survives the filter, not pass 0 of the shader: with
    // FORWARDBASE gone it moves to ALWAYS.
    EXPECT_NE(0u, items[0].packed & ForwardRenderItem::kFirstPass);
    // The loop does its own filtering from the entries and does not take the items prepared above,
    // so this checks the disabled pass on the drawing path as well.
    DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);
    EXPECT_EQ((std::vector<uint32_t>{ 0 }), s_Draws) << "the ALWAYS pass still draws";

    // A cull that asked for no lights draws with the vertex-lit fallback, which this shader
    // lacks: the object is skipped.
    m_Results.sceneCullingParameters.cullLights = 0;
    items.clear();
    PrepareForwardRenderItems(context, context.opaque, items, m_Lights);
    EXPECT_TRUE(items.empty());
}

// An entry's passes are worked out again when its material differs from the entry before
// (a run of one material takes the first's), and passes past the first 64 are all tested.
TEST_F(RenderLoopTests, PassFilterFollowsEachEntrysMaterialAndEveryPassOfALongSubShader)
{
    Camera& camera = OrthographicCamera();
    // Both materials use this one shader, so a filter that reused the previous entry's passes
    // whenever the shader matched would give alwaysOnly the passes of both.
    Shader& shader = MakeShader({"FORWARDBASE", "ALWAYS"});
    Material& both = MakeMaterial(shader);
    Material& alwaysOnly = MakeMaterial(shader);
    // The order has a run of two for each material and then returns to the first. The runs test
    // the reuse of passes, and the fifth entry tests that a result is not kept past a change of
    // material.
    Material* const order[] = { &both, &both, &alwaysOnly, &alwaysOnly, &both };
    for (size_t i = 0; i < std::size(order); ++i)
    {
        // The pass is disabled once, when alwaysOnly first gets a node (i == 2). Node 3 has the
        // same material and is expected to lose its FORWARDBASE pass too.
        RenderNode& added = AddNode(order[i], Vector3f(0, 0, float(i)));
        if (order[i] == &alwaysOnly && i == 2)
            added.materials->sharedData->m_DisabledPasses.push_back(ShaderTags::FindTagID("FORWARDBASE"));
    }
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    dynamic_array<ForwardRenderItem> items(kMemTempAlloc);
    PrepareOpaqueItems(context, items);
    // Items are read as prepared, with no sort in between: entries in list order, and within an
    // entry its passes in shader order. The node is reached through the item's entryIndex.
    std::vector<std::pair<uint32_t, int32_t>> passes;
    for (const ForwardRenderItem& item : items)
        passes.push_back({ context.opaque[size_t(item.entryIndex)].nodeIndex, item.GetLightMode() });
    const std::vector<std::pair<uint32_t, int32_t>> expected = { { 0, kLightModeForwardBase }, { 0, kLightModeAlways }, { 1, kLightModeForwardBase },
        { 1, kLightModeAlways }, { 2, kLightModeAlways }, { 3, kLightModeAlways }, { 4, kLightModeForwardBase }, { 4, kLightModeAlways } };
    EXPECT_EQ(expected, passes);

    std::vector<const char*> many(70, "ALWAYS");
    many[66] = "SHADOWCASTER";
    Material& manyPasses = MakeMaterial(MakeShader(many));
    // The count before the add is the index the new node will get. It separates this node's items
    // from those of the five nodes still in the queue.
    const uint32_t node = m_Queue.GetNodeCount();
    AddNode(&manyPasses, Vector3f(0, 0, 9));
    PrepareOpaqueItems(context, items);
    std::vector<uint32_t> longPasses;
    for (const ForwardRenderItem& item : items)
        if (context.opaque[size_t(item.entryIndex)].nodeIndex == node)
            longPasses.push_back(item.packed & ForwardRenderItem::kPassIndexMask);
    ASSERT_EQ(69u, longPasses.size()) << "every ALWAYS pass, the shadow caster left out";
    // Up to pass 65 the position in the list equals the pass index. The shadow caster at 66 is
    // left out, so position 66 holds pass 67, and the last of the 69 items holds pass 69. Both
    // sides of the gap lie past the 64th pass.
    EXPECT_EQ(65u, longPasses[65]);
    EXPECT_EQ(67u, longPasses[66]);
    EXPECT_EQ(69u, longPasses.back());
}

TEST_F(RenderLoopTests, CustomNodesRunOnceBeforeTheFirstItemOfAHigherQueueOverThreeJobs)
{
    // A minimum job size of one lets even these eight items be split over three recording jobs.
    // The draws must then come out in list order, and each custom node must run once although
    // several jobs could claim it.
    m_Device.jobCount = 3;
    m_Device.minJobSize = 1;
    Camera& camera = OrthographicCamera();
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}));
    const int32_t queues[] = { 1500, 1500, 2000, 2000, 2200, 2450, 2450, 2500 };
    for (size_t i = 0; i < std::size(queues); ++i)
        AddNode(&material, Vector3f(0, 0, float(i))).materials->customRenderQueue = queues[i];
    // The eight material nodes have indices 0 to 7, so the custom nodes become 8, 9 and 10 for
    // queues 1000, 2000 and 2450.
    const uint32_t custom = m_Queue.GetNodeCount();
    for (int32_t queue : { 1000, 2000, 2450 })
        AddCustomNode(queue);
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    DrawList(context, true);
    // A custom node runs ahead of items of its own queue as well: the one at 2000 comes before
    // nodes 2 and 3, which are also at 2000, and the one at 2450 before nodes 5 and 6. The one at
    // 1000 precedes the whole list.
    const std::vector<uint32_t> expected = { custom, 0, 1, custom + 1, 2, 3, 4, custom + 2, 5, 6, 7 };
    EXPECT_EQ(expected, s_Draws);

    // The transparent call runs none of them again; the last job runs those of its range.
    s_Draws.clear();
    // There is no transparent item at all here, so the node at 3100 has no later item to run
    // before. It must still be drawn, and the three at or below 2500 must not come back.
    AddCustomNode(3100);
    DrawList(context, false);
    EXPECT_EQ((std::vector<uint32_t>{ custom + 3 }), s_Draws);
}

namespace
{
    // What the two node kinds drew: "A0" a node alone, "a0,1" a batch of kind A.
    std::vector<std::string> s_KindDraws;
    // The kinds differ in their function pointers and record into one list, so the text shows both
    // which function was reached and in what order. A capital letter means the single-node draw, a
    // small one the batch draw.
    void DrawKindA(const RenderNodeQueue&, uint32_t node, uint32_t, int32_t) { s_KindDraws.push_back("A" + std::to_string(node)); }
    void DrawKindB(const RenderNodeQueue&, uint32_t node, uint32_t, int32_t) { s_KindDraws.push_back("B" + std::to_string(node)); }
    // A run's kind in lower case, "+" when it may batch dynamically, then its nodes.
    void BatchKind(const char* kind, const RenderNodeBatch& batch)
    {
        // For a run of nodes 0 and 1 of kind a the text is "a+0,1" with dynamic batching and
        // "a0,1" without.
        std::string text = std::string(kind) + (batch.dynamicBatching ? "+" : "");
        for (uint32_t i = 0; i < batch.count; ++i)
            text += (i == 0 ? "" : ",") + std::to_string(batch.entries[i].nodeIndex);
        s_KindDraws.push_back(text);
    }
    void BatchKindA(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t) { BatchKind("a", batch); }
    void BatchKindB(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t) { BatchKind("b", batch); }
}

TEST_F(RenderLoopTests, NodesOfDifferentRendererKindsNeverShareABatch)
{
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}));
    const char kinds[] = "AABBAB";
    for (const char* kind = kinds; *kind != 0; ++kind)
    {
        // All six nodes have the same material, position and flags. The renderer kind is the one
        // difference left that can end a run.
        RenderNode& node = AddNode(&material, Vector3f(0, 0, 0));
        node.draw = *kind == 'A' ? &DrawKindA : &DrawKindB;
        node.batchDraw = *kind == 'A' ? &BatchKindA : &BatchKindB;
        node.drawFlags = 1;
    }
    m_Device.inputMask = 1;
    ShaderPassContext context;
    context.CopyFrom(GetDefaultPassContext());
    // The list is a global of this file and keeps its contents between tests, so each use clears
    // it first.
    s_KindDraws.clear();
    {
        RenderNodeBatcher batcher(m_Device, m_Queue, true, false, false);
        ShaderPass& pass = *m_Acquired[0]->m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
        ASSERT_TRUE(batcher.ApplyPass(context, *m_Acquired[0], m_Acquired[0]->m_Shader, pass, false));
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            batcher.Add(RenderNodeBatcher::DrawEntry{ i, 0 });
        // Node 5 has nothing after it that would end its run. Finish is what sends out the run
        // still open; without it the last draw could be missing.
        batcher.Finish();
    }
    // The kinds A A B B A B split into four runs. The two pairs go to their kind's batch function.
    // Node 4 is of kind A again but does not join nodes 0 and 1, since the run between them has
    // been closed.
    EXPECT_EQ((std::vector<std::string>{ "a+0,1", "b+2,3", "A4", "B5" }), s_KindDraws);

    // Without dynamic batching a run still goes to its kind, told not to batch dynamically (a
    // static batch may still draw it at once); a single node draws alone.
    s_KindDraws.clear();
    {
        // The first flag is dynamic batching, now off. The run of nodes 0 and 1 must therefore
        // show no "+", while its grouping stays as before.
        RenderNodeBatcher batcher(m_Device, m_Queue, false, false, false);
        ShaderPass& pass = *m_Acquired[0]->m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
        ASSERT_TRUE(batcher.ApplyPass(context, *m_Acquired[0], m_Acquired[0]->m_Shader, pass, false));
        for (uint32_t i = 0; i < 3; ++i)
            batcher.Add(RenderNodeBatcher::DrawEntry{ i, 0 });
        batcher.Finish();
    }
    EXPECT_EQ((std::vector<std::string>{ "a0,1", "B2" }), s_KindDraws);
}

namespace
{
    // Holds the pass batcher each batch was given. The pointers are looked at after the
    // RenderNodeBatcher that supplied them has gone out of scope, so they may only be compared
    // with null, not followed.
    std::vector<const InstancingBatcher*> s_BatchInstancing;
    void BatchInstanced(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t)
    {
        s_BatchInstancing.push_back(batch.instancing);
        BatchKind("i", batch);
    }
}

TEST_F(RenderLoopTests, InstancingMaterialsHandEveryRunToTheKindWithThePassBatcher)
{
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}));
    for (int i = 0; i < 2; ++i)
    {
        RenderNode& node = AddNode(&material, Vector3f(0, 0, 0));
        // Only the batch function is replaced. A node drawn alone still goes through the fixture's
        // draw function and lands in s_Draws, which is how the test tells the two routes apart.
        node.batchDraw = &BatchInstanced;
        node.drawFlags = 1;
    }
    SharedMaterialData& shared = *m_Acquired[0];
    ShaderPass& pass = *shared.m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
    pass.hasInstancingVariant = true;
    // The selected vertex variant declares an instancing buffer of 100 matrices.
    ShaderPassContext context;
    context.CopyFrom(GetDefaultPassContext());
    // The test needs the very variant the pass will use for this context's keywords, because the
    // instancing layout is added to that variant's own parameters. This has to be in place before
    // a batcher applies the pass.
    ShaderSubProgram* variants[kShaderStageCount] = {};
    SelectVariants(pass.state, shared.m_Shader, variants, context);
    ASSERT_NE(nullptr, variants[1]);
    GpuProgramParameters& params = variants[1]->GetParameters();
    // 100 matrices of 4 by 4 floats take 100 * 64 = 6400 bytes. The calls build on each other: the
    // buffer's index is needed to declare the struct array in it, and both indices to place the
    // matrix parameter inside that struct.
    const int cb = params.AddConstantBuffer("TrelmInstancing_PerDraw0", 100 * 64, 0);
    params.GetConstantBuffers()[cb].isInstancingBuffer = true;
    const int structure = params.AddStructParam(cb, "TrelmInstancing", 0, 100, 64, nullptr);
    params.AddValueParam("trelm_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, kGpuValueMatrix, structure, nullptr);
    m_Device.inputMask = 1;

    InstancingSettings supported;
    supported.bits = kInstancingSupported;
    struct Case
    {
        bool materialSwitch;
        bool deviceSupport;
        bool allowed;
        std::vector<std::string> draws;
        bool instanced;
    };
    // Instanced, a single node goes to its kind too; otherwise a run goes to the kind
    // without a batcher and a single node draws alone.
    const Case cases[] = {
        { true, true, true, { "i+0,1", "i+0" }, true },
        { false, true, true, { "i+0,1", "R0" }, false },
        { true, false, true, { "i+0,1", "R0" }, false },
        { true, true, false, { "i+0,1", "R0" }, false },
    };
    for (const Case& c : cases)
    {
        // The material's switch, the device's support and the batcher's own argument must all be
        // on. The first case has all three, and each later one turns off just one, so every
        // condition is shown to matter by itself.
        shared.m_InstancingEnabled = c.materialSwitch;
        SetInstancingSettings(c.deviceSupport ? supported : InstancingSettings());
        s_KindDraws.clear();
        s_BatchInstancing.clear();
        s_Draws.clear();
        {
            RenderNodeBatcher batcher(m_Device, m_Queue, true, c.allowed, false);
            ASSERT_TRUE(batcher.ApplyPass(context, shared, shared.m_Shader, pass, false));
            EXPECT_EQ(c.instanced, batcher.IsPassInstanced());
            // One pass context serves all the cases. The first leaves the instancing keyword on,
            // so the later cases also show that ApplyPass switches it off when the pass is not
            // instanced.
            EXPECT_EQ(c.instanced, context.m_Keywords.IsEnabled(kKeywordInstancingOn));
            batcher.Add(RenderNodeBatcher::DrawEntry{ 0, 0 });
            batcher.Add(RenderNodeBatcher::DrawEntry{ 1, 0 });
            // Flush ends the run of two but leaves the pass applied, so node 0 can be added again
            // as a run of its own without another ApplyPass.
            batcher.Flush();
            batcher.Add(RenderNodeBatcher::DrawEntry{ 0, 0 });
            batcher.Finish();
        }
        // Batch draws and single draws are recorded in separate lists, and joining them puts the
        // batches first. That matches the real order here because the run of two is sent out
        // before the single node.
        std::vector<std::string> draws = s_KindDraws;
        for (uint32_t node : s_Draws)
            draws.push_back("R" + std::to_string(node));
        EXPECT_EQ(c.draws, draws) << c.materialSwitch << c.deviceSupport << c.allowed;
        // A run reaches the kind's batch function in every case, so the text alone cannot show
        // instancing. What tells the kind to instance is a batcher in the batch; it must be null
        // when the pass is not instanced.
        for (const InstancingBatcher* batcher : s_BatchInstancing)
            EXPECT_EQ(c.instanced, batcher != nullptr);
    }
    // The settings are not held by the fixture and would outlast this test, so the default ones,
    // which the cases use as a device without instancing, are put back.
    SetInstancingSettings(InstancingSettings());
}

// Nodes that draw from instance records of their own ask for the pass's procedural variant:
// "PROCEDURAL_INSTANCING_ON" is on for such a node's pass with that variant on an instancing
// device, and off for other nodes, passes without it, devices without instancing, and where the
// material's own instancing applies.
TEST_F(RenderLoopTests, ProceduralInstancingKeywordFollowsTheNodesAsk)
{
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}));
    AddNode(&material, Vector3f(0, 0, 0)).drawFlags = 1 | kRenderNodeProceduralInstancing;
    AddNode(&material, Vector3f(0, 0, 0)).drawFlags = 1;
    SharedMaterialData& shared = *m_Acquired[0];
    ShaderPass& pass = *shared.m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
    InstancingSettings supported;
    supported.bits = kInstancingSupported;
    struct Case
    {
        uint32_t node;
        bool passVariant;
        bool deviceSupport;
        bool materialInstancing;
        bool procedural;
    };
    // The first row has everything needed. Each other row changes one input: the node does not
    // ask, the pass lacks the variant, the device lacks instancing, or the material instances by
    // itself, which takes precedence over the node's request.
    const Case cases[] = {
        {0, true, true, false, true},  {1, true, true, false, false}, {0, false, true, false, false},
        {0, true, false, false, false}, {0, true, true, true, false},
    };
    pass.hasInstancingVariant = true;
    for (const Case& c : cases)
    {
        pass.hasProceduralInstancingVariant = c.passVariant;
        shared.m_InstancingEnabled = c.materialInstancing;
        SetInstancingSettings(c.deviceSupport ? supported : InstancingSettings());
        ShaderPassContext context;
        context.CopyFrom(GetDefaultPassContext());
        // The keyword is switched on beforehand, so a row that expects it off proves that the
        // batcher turned it off and did not merely leave it alone.
        context.m_Keywords.Enable(kKeywordProceduralInstancingOn);
        RenderNodeBatcher batcher(m_Device, m_Queue, false, true, false);
        // DrawSingle is given only the node's index and finds its request through the queue.
        // ApplyPass below knows no node and has to be handed the flags. The two routes must come
        // to the same answer.
        batcher.DrawSingle(context, shared, shared.m_Shader, pass, RenderNodeBatcher::DrawEntry{c.node, 0});
        EXPECT_EQ(c.procedural, context.m_Keywords.IsEnabled(kKeywordProceduralInstancingOn))
            << c.node << c.passVariant << c.deviceSupport << c.materialInstancing;
        ASSERT_TRUE(batcher.ApplyPass(context, shared, shared.m_Shader, pass, false, m_Queue.GetNode(c.node).drawFlags));
        EXPECT_EQ(c.procedural, context.m_Keywords.IsEnabled(kKeywordProceduralInstancingOn));
    }
    pass.hasInstancingVariant = false;
    pass.hasProceduralInstancingVariant = false;
    SetInstancingSettings(InstancingSettings());
}

TEST_F(RenderLoopTests, LODFadeWritesOnlyWhenItsSixteenthChanges)
{
    // The fade state writes its values into this batcher's property sheet. No pass is applied and
    // no node added, so growth of the sheet comes from the fade alone.
    RenderNodeBatcher batcher(m_Device, m_Queue, false, false, false);
    LODFadeState fade(batcher);
    struct Step
    {
        float fade;
        bool writes;
    };
    // A repeated fade writes nothing, but -0 after 0 is a change of sign. 0.49 and 0.50
    // quantise to 7/16 and 8/16; 0.51 is 8/16 again. A change of sign always writes; negative
    // fades compare their values.
    const Step steps[] = { { 0.0f, true }, { 0.0f, false }, { -0.0f, true }, { -0.0f, false }, { 0.49f, true }, { 0.49f, false }, { 0.50f, true }, { 0.51f, false }, { -0.51f, true }, { -0.5100001f, false }, { -0.52f, true } };
    int position = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("trelm_LODFade", &position));
    size_t entries = 0;
    for (const Step& step : steps)
    {
        fade.Set(step.fade);
        // A write is noticed by the growth of the entry list. This works because these writes
        // append; if they reused an entry, the count would stay the same and a write would go
        // unseen. The count is carried forward to be the base of the next step.
        const size_t now = batcher.GetSheet().GetDynamicEntries().size();
        EXPECT_EQ(step.writes, now > entries) << step.fade;
        entries = now;
    }
    // The last step was -0.52. The x component holds the fade without its sign, and y holds the
    // sixteenth: 0.52 * 16 = 8.32, cut down to 8. That is also the sixteenth of -0.51, yet the
    // step counts as a write, since for negative fades the value itself decides.
    const Vector4f value = m_Device.GetBuiltinState().vectors[position];
    EXPECT_FLOAT_EQ(0.52f, value.x);
    EXPECT_FLOAT_EQ(8.0f / 16.0f, value.y);
    // 1.0 * 16 would give 16, one past the last step, so the encoding holds it at 15.
    EXPECT_EQ(Vector4f(1.0f, 15.0f / 16.0f, 0, 0), LODFadeState::Encode(1.0f)) << "a full fade stays in the last sixteenth";
}

TEST_F(RenderLoopTests, ProbeConstantsWriteOnlyWhenTheyChange)
{
    RenderNodeBatcher batcher(m_Device, m_Queue, false, false, false);
    SHProbeState sh(batcher, GetDefaultPassContext());
    SHShaderConstants other = kDefaultSHShaderConstants;
    other.vectors[0].x += 1.0f;
    // Equal values at a different address. A state that compared pointers alone would write when
    // going to the copy and again when coming back from it; the steps expect neither.
    const SHShaderConstants defaultCopy = kDefaultSHShaderConstants;
    struct Step
    {
        const char* what;
        const SHShaderConstants* constants;
        bool usesProbes;
        bool writes;
    };
    const Step steps[] = {
        { "the defaults, as the state began", &kDefaultSHShaderConstants, false, false },
        { "other constants", &other, false, true },
        { "the defaults after others", &kDefaultSHShaderConstants, false, true },
        { "the defaults again", &kDefaultSHShaderConstants, false, false },
        { "a copy of the defaults", &defaultCopy, false, false },
        { "the defaults after their copy", &kDefaultSHShaderConstants, false, false },
        { "the defaults with probes", &kDefaultSHShaderConstants, true, true },
    };
    // The base count is read after the probe state has been made, so anything written while
    // setting it up does not count as the first step's write.
    size_t entries = batcher.GetSheet().GetDynamicEntries().size();
    for (const Step& step : steps)
    {
        // The probe flag is part of what is compared: in the last step the constants are the same
        // as before and only the flag changes, and that alone must cause a write.
        sh.Set(*step.constants, step.usesProbes);
        const size_t now = batcher.GetSheet().GetDynamicEntries().size();
        EXPECT_EQ(step.writes, now > entries) << step.what;
        entries = now;
    }
}

// The forward loop binds a node's lightmaps when its lightmap indices differ from the previous
// node's: an unlit node leaves the device's lightmap slot alone, a lightmapped one (its index
// past the settings' empty tables) binds texture 0 as 2-D.
TEST_F(RenderLoopTests, ALightmappedNodeBindsTheLightmapSlotAndAnUnlitOneLeavesIt)
{
    Camera& camera = OrthographicCamera();
    Material& material = MakeMaterial(MakeShader({"ALWAYS"}));
    int slot = -1;
    ASSERT_TRUE(FindBuiltinTextureParam("trelm_Lightmap", &slot));
    // Puts a recognisable texture and dimension in the slot first. Without the 99, a slot left
    // alone could not be told from one that was bound to texture 0.
    m_Device.SetBuiltinTexture(slot, 99, 4);
    AddNode(&material, Vector3f(0, 0, 5));
    {
        RenderLoopContext context(kMemTempJobAlloc);
        InitContext(context, camera);
        DrawList(context, true);
    }
    EXPECT_EQ((std::vector<uint32_t>{ 0 }), s_Draws);
    EXPECT_EQ(99, m_Device.GetBuiltinState().textures[slot].textureID);

    // The unlit node stays in the queue, so this render holds both kinds. Index 0 asks for a
    // lightmap, and with no tables to find one in, the binding falls back to texture 0.
    AddNode(&material, Vector3f(0, 0, 6)).lightmapIndex = 0;
    s_Draws.clear();
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    DrawList(context, true);
    EXPECT_EQ(2u, s_Draws.size());
    // The marker must have gone: the id changes from 99 to 0 and the dimension from 4 to 2, so the
    // slot was really bound again and not just cleared in one of its fields.
    EXPECT_EQ(0, m_Device.GetBuiltinState().textures[slot].textureID);
    EXPECT_EQ(2, m_Device.GetBuiltinState().textures[slot].dimension);
}

TEST(DynamicPropertySheetTests, OverridesAppendAndOtherWritesReuseTheirEntry)
{
    DynamicPropertySheet sheet(kMemTempAlloc);
    EXPECT_FALSE(sheet.HasDynamicProperties());
    const int32_t name = DynamicPropertySheet::kBuiltinVectorName + 3;
    // With kShaderPropFlagIsNew each write adds an entry of its own even for a name already
    // present, so the earlier value stays where it was and remains readable through the first
    // entry.
    sheet.SetVector(name, Vector4f(1, 2, 3, 4), kShaderPropFlagIsNew);
    EXPECT_TRUE(sheet.HasDynamicProperties());
    sheet.SetVector(name, Vector4f(5, 6, 7, 8), kShaderPropFlagIsNew);
    ASSERT_EQ(2u, sheet.GetDynamicEntries().size());
    const uint32_t first = sheet.GetDynamicEntries()[0].packed, second = sheet.GetDynamicEntries()[1].packed;
    EXPECT_EQ(0u, first & kShaderPropOffsetMask);
    // Offsets are in bytes, and a vector of four floats takes 16. The second value therefore
    // starts at float number 4, which is where the check below looks for the 5.
    EXPECT_EQ(16u, second & kShaderPropOffsetMask) << "the second value lies after the first";
    EXPECT_NE(0u, first & DynamicPropertySheet::kDynamicBit);
    const float* values = reinterpret_cast<const float*>(sheet.GetValueBytes());
    EXPECT_EQ(5.0f, values[4]);

    DynamicPropertySheet reused(kMemTempAlloc);
    reused.SetVector(7, Vector4f(1, 1, 1, 1), 0);
    // Without the flag the second write finds the entry for name 7 and overwrites its value in
    // place: one entry, 16 bytes, and the newer 2 in them.
    reused.SetVector(7, Vector4f(2, 2, 2, 2), 0);
    ASSERT_EQ(1u, reused.GetDynamicEntries().size());
    EXPECT_EQ(16u, reused.GetValueByteCount());
    EXPECT_EQ(2.0f, reinterpret_cast<const float*>(reused.GetValueBytes())[0]);
}

using RenderLoopDeathTests = RenderLoopTests;

TEST_F(RenderLoopDeathTests, AContextReleasedAfterMoreThanFourFramesStopsADebugBuild)
{
#if defined(NDEBUG)
    GTEST_SKIP() << "the frame age is checked in debug builds";
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Four frames are within the allocator's lifetime.
    RenderLoopContext* young = TRELM_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    // The frame is unsigned, so this may wrap when the counter is still below 4. An age found as
    // the unsigned difference between the counter and the frame is 4 all the same.
    young->frame = RenderLoopContext::CurrentFrame() - 4;
    // A context starts with one reference, so this call is the last release and frees it. That is
    // why this test allocates its contexts, while the others keep theirs on the stack and never
    // release them.
    RenderLoopContext::Release(young);
    RenderLoopContext* old = TRELM_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    // An age of five frames is the first one over the limit, right next to the four that were
    // accepted above.
    old->frame = RenderLoopContext::CurrentFrame() - 5;
    // The message goes to the log; the process stops.
    EXPECT_EXIT(RenderLoopContext::Release(old), ::testing::KilledBySignal(SIGABRT), "");
    // Here the context was not freed: release it as a young one.
    old->refCount = 1;
    // The death check runs the release in another process, so this process still owns the context.
    // Giving it the current frame lets the release pass the age check and return the memory.
    old->frame = RenderLoopContext::CurrentFrame();
    RenderLoopContext::Release(old);
#endif
}

namespace
{
    struct ParticleGeometryCall
    {
        std::vector<uint32_t> nodes;
        ParticleRenderPassContext pass;
    };
    std::vector<ParticleGeometryCall> s_ParticleGeometryCalls;

    void RecordParticleGeometry(RenderNodeQueue&, const uint32_t* nodes, int count, const ParticleRenderPassContext& pass)
    {
        // Copies the indices and the pass description, because the test reads them after the call
        // has returned and the array belongs to the caller.
        s_ParticleGeometryCalls.push_back(ParticleGeometryCall{std::vector<uint32_t>(nodes, nodes + count), pass});
    }
}

TEST_F(RenderLoopTests, ThePassHandsItsParticleNodesToTheParticleGeometryOnce)
{
    Camera& camera = OrthographicCamera();
    Material& opaque = MakeMaterial(MakeShader({"ALWAYS"}));
    Material& transparent = MakeMaterial(MakeShader({"ALWAYS"}, "Transparent"));
    AddNode(&opaque, Vector3f(0, 0, 0));
    AddNode(&opaque, Vector3f(0, 0, 1)).particleValue = 1;
    AddNode(&transparent, Vector3f(0, 0, 2)).particleValue = 1;
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    // Besides the lists this sets particleNodesListed, without which the particle pass would not
    // walk the entries at all. The lists hold nodes 0 and 1 (opaque) and node 2 (transparent),
    // before node 1 is added a second time.
    BuildRenderObjectEntries(context);
    // A node drawn with two materials is listed twice.
    context.transparent.push_back(context.opaque[1]);
    s_ParticleGeometryCalls.clear();
    GlobalCallbacks::Get().ParticleGeometry().Register(&RecordParticleGeometry);
    ScheduleParticleGeometry(context);
    ASSERT_EQ(1u, s_ParticleGeometryCalls.size());
    // Node 0 has no particles and is left out. Node 1 is met in both lists but handed over once,
    // and the nodes of both lists arrive in a single call.
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), s_ParticleGeometryCalls[0].nodes);
    const ParticleRenderPassContext& pass = s_ParticleGeometryCalls[0].pass;
    EXPECT_TRUE(pass.orthographic);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // The depth matrix is the view matrix with its third row negated. The world origin,
            // seen from z = -10, has a view z of -10 and so a depth of +10.
            EXPECT_EQ(context.worldToCamera.Get(row, column), pass.viewMatrix.Get(row, column));
            // Depth in front of the camera is positive.
            EXPECT_EQ((row == 2 ? -1.0f : 1.0f) * context.worldToCamera.Get(row, column), pass.depthMatrix.Get(row, column));
        }
    EXPECT_FLOAT_EQ(2.0f * camera.GetOrthographicSize(), pass.sizeScale);

    // A pass without particle nodes calls nothing.
    for (RenderNode& node : m_Queue.GetNodes())
        node.particleValue = 0;
    // The lists have not been rebuilt, and particleNodesListed still stands from the build above.
    // The pass therefore has to read the nodes again, and finding no particles it must make no
    // call, not one with an empty list.
    ScheduleParticleGeometry(context);
    EXPECT_EQ(1u, s_ParticleGeometryCalls.size());
    // The callback list is global. Left registered, the recorder would go on being called by
    // renders in later tests.
    GlobalCallbacks::Get().ParticleGeometry().Unregister(&RecordParticleGeometry);
}

// The order check takes two neighbours whose words are all equal but for their entries in entry
// order without comparing them: each word either order reads before the entry index, changed on
// its own on either item, with the items either way round, must give the check std::is_sorted's
// answer under the order's own comparison.
TEST_F(RenderLoopTests, TheOrderCheckAgreesWithTheOrdersComparisonWhicheverWordDiffers)
{
    Shader& shader = MakeShader({"ALWAYS"});
    Shader& other = MakeShader({"ALWAYS"});
    RenderNodeQueue queue(kMemTempJobAlloc);
    queue.GetNodes().resize_initialized(2, RenderNode{});
    // A NaN is not equal to itself even when the bits match, so it separates a check that compares
    // bits from an order that compares values. The distance 0 does the reverse together with the
    // "negative zero" word: equal values, different bits.
    const float nan = std::nanf("");
    struct Word
    {
        const char* name;
        void (*change)(RenderObjectEntry& entry, RenderNode& node, ForwardRenderItem& item, Shader& other);
    };
    // Each row changes one thing on one of two otherwise like items, and "none" leaves the tie to
    // the entry index. A word added to either order needs a row here, or the shortcut for equal
    // neighbours could overlook it unnoticed.
    const Word words[] = {
        { "none", [](RenderObjectEntry&, RenderNode&, ForwardRenderItem&, Shader&) {} },
        { "sort key", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.sortKey += 1; } },
        { "queue", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.queue += 1; } },
        { "distance", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.sortDistance = 7.0f; } },
        { "distance's top byte", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.sortDistance = 1e30f; } },
        { "negative zero", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.sortDistance = -0.0f; } },
        { "sorting group", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.sortingGroup = 3; } },
        { "batch key", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.batchKey += 1; } },
        { "shader", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader& s) { e.shader = &s; } },
        { "instancing key", [](RenderObjectEntry& e, RenderNode&, ForwardRenderItem&, Shader&) { e.instancingKey += 1; } },
        { "pass", [](RenderObjectEntry&, RenderNode&, ForwardRenderItem& i, Shader&) { i.packed += 1; } },
        { "first pass", [](RenderObjectEntry&, RenderNode&, ForwardRenderItem& i, Shader&) { i.packed &= ~ForwardRenderItem::kFirstPass; } },
        { "canvas order", [](RenderObjectEntry&, RenderNode& n, ForwardRenderItem&, Shader&) { n.canvasBatchOrder = 2; } },
        { "lightmap", [](RenderObjectEntry&, RenderNode& n, ForwardRenderItem&, Shader&) { n.lightmapIndex = 1; } },
        { "dynamic lightmap", [](RenderObjectEntry&, RenderNode& n, ForwardRenderItem&, Shader&) { n.lightmapIndexDynamic = 1; } },
        { "static batch", [](RenderObjectEntry&, RenderNode& n, ForwardRenderItem&, Shader&) { n.subMeshCount = 1; n.firstSubMesh = 2; n.assetID = 9; } },
    };
    // Runs 2 * 2 * 3 * 16 * 2 * 2 = 768 combinations. With bothStatic each node has a sub-mesh
    // count of 1, so the "static batch" row then differs in the first sub-mesh and the asset;
    // otherwise it makes only one of the nodes static.
    for (bool opaque : { true, false })
        for (bool bothStatic : { false, true })
            for (float distance : { 4.0f, 0.0f, nan })
                for (const Word& word : words)
                    for (int changed = 0; changed < 2; ++changed)
                        for (bool reversed : { false, true })
                        {
                            RenderObjectEntry entries[2];
                            ForwardRenderItem items[2];
                            for (uint32_t k = 0; k < 2; ++k)
                            {
                                // The values are given by position, in the order the struct
                                // declares its fields. Inserting or moving a field of
                                // RenderObjectEntry shifts them, so this line has to be changed
                                // with it.
                                entries[k] = RenderObjectEntry{ &shader, 5, k, 3000, 0, -1, 0, 0, distance, 4.0f, 8, 0x80008000u, kNoSortingGroup };
                                // The nodes live outside the loops and would keep the change made
                                // by the previous round. Each node field that a word can alter is
                                // set back here, while entries and items are made anew.
                                RenderNode& node = queue.GetNode(k);
                                node.firstSubMesh = 0;
                                node.subMeshCount = bothStatic ? 1 : 0;
                                node.assetID = 0;
                                node.canvasBatchOrder = 0;
                                node.lightmapIndex = node.lightmapIndexDynamic = 0xFFFF;
                                items[k] = ForwardRenderItem{ nullptr, int32_t(k), ForwardRenderItem::kFirstPass };
                            }
                            // The change is made before the swap, so "changed" names the same
                            // entry, node and item. Swapping then moves only the items; each still
                            // finds its entry through its index.
                            word.change(entries[changed], queue.GetNode(uint32_t(changed)), items[changed], other);
                            if (reversed)
                                std::swap(items[0], items[1]);
                            const ForwardCompareData data{ nullptr, entries, &queue, opaque };
                            const auto less = [&](const ForwardRenderItem& a, const ForwardRenderItem& b) {
                                return opaque ? CompareForwardOpaque(data, a, b) : CompareForwardAlpha(data, a, b);
                            };
                            // With two items std::is_sorted comes down to one question, whether
                            // the second goes before the first, so the expected answer comes
                            // straight from the order's comparison even for a NaN distance. The
                            // message names the whole combination, since the loops share this one
                            // check.
                            EXPECT_EQ(std::is_sorted(items, items + 2, less), ForwardItemsInOrder(data, items, 2, opaque))
                                << word.name << (opaque ? ", opaque" : ", alpha") << (bothStatic ? ", both static" : "") << ", distance " << distance
                                << ", on item " << changed << (reversed ? ", reversed" : "");
                        }
}
