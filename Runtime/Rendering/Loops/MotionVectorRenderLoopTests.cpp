// The motion-vector loop on the recording device: which opaque objects move (the 1e-5 matrix
// test, the renderer's update stamp, last-position data, "force no motion", a shader's own
// "MOTIONVECTORS" pass), the per-item properties, the job split with its 128-item minimum,
// the sort order, the motion texture's own depth, and the whole loop through a render: nothing
// without depth, else the texture published and the view-projection stored.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Loops/MotionVectorRenderLoop.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Wraps the render fixture in a known environment: the constructor overwrites the global
    // graphics caps and installs a settings object whose motion-vector shader is m_Builtin, and
    // the destructor undoes both. Selection tests add nodes through AddMover and read them back
    // through Select; the others call the loop's functions directly or render a camera.
    class MotionVectorRenderLoopTests : public RenderTestFixture
    {
    protected:
        MotionVectorRenderLoopTests() : m_Jobs(1)
        {
            // The caps are global, so they are copied whole before the first write; a copy taken
            // later would carry this fixture's values into other tests.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            caps.hasRenderToDepthTexture = true;
            // One colour format, the two-channel half-float format of the motion texture, and a
            // depth format are made usable for sampling, filtering and rendering.
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatRG16_SFloat, kFormatD24_UNorm_S8_UInt })
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
            m_Settings = CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(m_Settings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Settings);
            // Three ordinary passes come first so that the motion pass sits at index 3. Select
            // passes that same 3, and the selection test expects it back as passIndex, which an
            // index left at 0 would fail.
            m_Builtin = &MakeShader({"ALWAYS", "ALWAYS", "ALWAYS", "MOTIONVECTORS"});
            BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors);
            setting.m_Mode = 1;
            setting.m_Shader = PPtr<Shader>(m_Builtin);
        }
        ~MotionVectorRenderLoopTests() override
        {
            // The slot is emptied first so that the manager table no longer points at this
            // fixture's settings when the base destructor runs after this body.
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
            GetRenderBufferManager().GetTextures().GarbageCollect(0);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // The items the opaque list selects, in list order.
        std::vector<MotionVectorItem> Select(Camera& camera, uint32_t stamp)
        {
            RenderLoopContext context(kMemTempJobAlloc);
            InitContext(context, camera);
            // Stands in for the update counter that RenderCameraLoop stores. It has to equal a
            // node's transformUpdateFrame for a changed matrix to count as motion of this frame.
            context.rendererUpdateStamp = stamp;
            BuildRenderObjectEntries(context);
            // The context and its lists end with this function, while an item's entryIndex still
            // points into the opaque list. The copy keeps those indices usable for the test until
            // the next Select.
            m_Entries.assign(context.opaque.begin(), context.opaque.end());
            Material& builtin = MakeMaterial(*m_Builtin);
            ShaderPass& pass = *m_Builtin->GetShaderImpl()->subShaders[0]->passes[3];
            // Zero matrices are enough here: the selection only copies them into the items, and no
            // test reads them back from there.
            MotionVectorItem matrices{};
            dynamic_array<MotionVectorItem> items(kMemTempJobAlloc);
            SelectMotionVectorItems(context, matrices, *builtin.GetSharedMaterialData(), *m_Builtin, pass, 3, items);
            return std::vector<MotionVectorItem>(items.begin(), items.end());
        }

        // A node of mode at stamp whose previous world matrix is off by delta in one element.
        RenderNode& AddMover(Material& material, uint32_t mode, float delta, int32_t stamp = 7)
        {
            RenderNode& node = AddNode(&material, Vector3f(0, 0, 0));
            // Assigned, not or-ed, so every flag outside the mode starts clear; a test that needs
            // another bit adds it to the returned node afterwards.
            node.rendererFlags = mode << BaseRenderer::kMotionVectorsShift;
            node.prevWorldMatrix = node.worldMatrix;
            // Element (0, 3) is the x translation. The node stands at the origin, so the previous
            // value is delta itself, and the test can compare it with 1e-3f exactly.
            node.prevWorldMatrix.Get(0, 3) += delta;
            node.transformUpdateFrame = stamp;
            return node;
        }

        int Events(const char* marker) const
        {
            int count = 0;
            for (const std::string& call : m_Device.Calls())
                count += call == std::string("BeginProfileEvent ") + marker ? 1 : 0;
            return count;
        }

        CullingTestJobQueue m_Jobs;
        GraphicsCaps m_SavedCaps;
        GraphicsSettings* m_Settings = nullptr;
        Shader* m_Builtin = nullptr;
        std::vector<RenderObjectEntry> m_Entries;
    };

    // Gives -1 for a property the sheet does not hold. The tests expect 0, 1 or -0.001, so a
    // property that was never set fails them and does not pass as zero.
    float SheetFloat(const ShaderPropertySheet& sheet, const char* name)
    {
        const int32_t offset = sheet.FindPropertyOffset(GetPropertyId(name), kShaderPropFloat);
        return offset < 0 ? -1.0f : *reinterpret_cast<const float*>(sheet.GetValueBytes() + offset);
    }
}

TEST_F(MotionVectorRenderLoopTests, MovingObjectsAndThoseThatAskAreSelected)
{
    Camera& camera = MakeCamera("Motion", Vector3f(0, 0, -10));
    Material& plain = MakeMaterial(MakeShader({"ALWAYS"}));
    Material& own = MakeMaterial(MakeShader({"ALWAYS", "MOTIONVECTORS"}));
    // A whole unit of movement in the current frame is still ignored, so the mode is decisive here
    // and not the size of the change.
    AddMover(plain, 0, 1.0f);                 // 0: camera motion only
    AddMover(plain, 1, 1e-6f);                // 1: under 1e-5: still
    AddMover(plain, 1, 1e-3f);                // 2: moved this frame
    // The same change as node 2, but stamp 6 against the 7 given to Select: a previous matrix left
    // over from an older update is not motion.
    AddMover(plain, 1, 1e-3f, 6);             // 3: moved in an older frame
    AddMover(plain, 2, 0.0f);                 // 4: force no motion: drawn still
    AddMover(plain, 1, 0.0f).rendererFlags |= 1u << 9;   // 5: last-position data
    // Neither moved nor flagged: the "MOTIONVECTORS" pass of its own shader is enough to select it
    // in mode 1.
    AddMover(own, 1, 0.0f);                   // 6: its own pass
    const std::vector<MotionVectorItem> items = Select(camera, 7);
    std::vector<uint32_t> nodes;
    // An item knows its entry, and the entry knows its node. Going through both gives node numbers
    // that match the ones noted beside the AddMover calls.
    for (const MotionVectorItem& item : items)
        nodes.push_back(m_Entries[size_t(item.entryIndex)].nodeIndex);
    EXPECT_EQ((std::vector<uint32_t>{ 2, 4, 5, 6 }), nodes);
    // An assertion that ends the test, because the lines below index up to items[3].
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ(m_Builtin, items[0].shader) << "the built-in shader's pass for a moving object";
    EXPECT_EQ(3, items[0].passIndex);
    EXPECT_NE(m_Builtin, items[3].shader) << "a shader with its own pass draws with it";
    EXPECT_EQ(1, items[3].passIndex);
    EXPECT_EQ(1e-3f, items[0].previousWorld.Get(0, 3)) << "the node's previous world matrix";
}

TEST_F(MotionVectorRenderLoopTests, ItemPropertiesSayWhetherToMove)
{
    Material& plain = MakeMaterial(MakeShader({"ALWAYS"}));
    RenderNode& forced = AddMover(plain, 2, 0.0f);
    RenderNode& skinned = AddMover(plain, 1, 0.0f);
    skinned.rendererFlags |= 1u << 9;
    MotionVectorItem item{};
    // One sheet serves both calls on purpose. The second must overwrite what the first left:
    // "_ForceNoMotion" goes from 1 back to 0 and "_HasLastPositionData" from 0 to 1.
    ShaderPropertySheet sheet(kMemTempAlloc);
    SetMotionVectorItemProperties(sheet, item, forced, -0.001f);
    EXPECT_EQ(1.0f, SheetFloat(sheet, "_ForceNoMotion"));
    EXPECT_EQ(0.0f, SheetFloat(sheet, "_HasLastPositionData"));
    EXPECT_EQ(-0.001f, SheetFloat(sheet, "_MotionVectorDepthBias"));
    SetMotionVectorItemProperties(sheet, item, skinned, 0.0f);
    EXPECT_EQ(0.0f, SheetFloat(sheet, "_ForceNoMotion"));
    EXPECT_EQ(1.0f, SheetFloat(sheet, "_HasLastPositionData"));
}

TEST_F(MotionVectorRenderLoopTests, JobsTakeAtLeast128Items)
{
    struct Case
    {
        size_t items;
        int workers;
        std::vector<size_t> sizes;
    };
    // With 1000 items on 4 workers, 1000 / 4 + 1 = 251, so three jobs take 753 and the last takes
    // 247. With 300, 76 is raised to 128 and 44 remain. Zero workers must still give one job
    // without a division by zero, and zero items give no job at all.
    const Case cases[] = {
        { 100, 4, { 100 } },
        { 1000, 4, { 251, 251, 251, 247 } },
        { 300, 4, { 128, 128, 44 } },
        { 10, 0, { 10 } },
        { 0, 4, {} },
    };
    for (const Case& c : cases)
    {
        dynamic_array<size_t> sizes(kMemTempAlloc);
        SplitMotionVectorJobs(c.items, c.workers, sizes);
        EXPECT_EQ(c.sizes, std::vector<size_t>(sizes.begin(), sizes.end())) << c.items << " items on " << c.workers << " workers";
    }
}

TEST_F(MotionVectorRenderLoopTests, ItemsSortByKeyQueueDistanceAndEntry)
{
    Material& plain = MakeMaterial(MakeShader({"ALWAYS"}));
    for (int i = 0; i < 4; ++i)
        AddNode(&plain, Vector3f(0, 0, 0));
    // Five entries share four nodes: entry 4 wraps round to node 0. Each nodeIndex has to name a
    // node that exists in m_Queue, which the comparison is given, and the nodes are alike so that
    // only the entries decide.
    RenderObjectEntry entries[5] = {};
    entries[0].sortKey = 2;                                   // the later key
    entries[1].sortKey = 1, entries[1].queue = 2001;          // the later queue
    // As floats, -4 and -2 are 0xC0800000 and 0xC0000000. Their top byte is the same 0xC0, so this
    // pair gets past the coarse distance step and is decided by the full distance, larger first.
    entries[2].sortKey = 1, entries[2].queue = 2000, entries[2].sortDistance = -4.0f;
    entries[3].sortKey = 1, entries[3].queue = 2000, entries[3].sortDistance = -2.0f;   // nearer: first
    entries[4] = entries[3];                                  // a tie: the entry index
    for (int i = 0; i < 5; ++i)
        entries[i].nodeIndex = uint32_t(i % 4);
    std::vector<MotionVectorItem> items(5);
    // The items start in reverse, so the tied entries 3 and 4 arrive in the wrong order. std::sort
    // is not stable; only the final entry-index step makes their order certain.
    for (int i = 0; i < 5; ++i)
        items[size_t(i)].entryIndex = 4 - i;
    std::sort(items.begin(), items.end(), [&](const MotionVectorItem& a, const MotionVectorItem& b) { return CompareMotionVectorItems(entries, m_Queue, a, b); });
    std::vector<int32_t> order;
    for (const MotionVectorItem& item : items)
        order.push_back(item.entryIndex);
    // Key 1 comes before key 2, which puts entry 0 last. Within key 1, queue 2000 precedes 2001,
    // which puts entry 1 fourth. Entries 3 and 4 at -2 then precede entry 2 at -4.
    EXPECT_EQ((std::vector<int32_t>{ 3, 4, 2, 1, 0 }), order);
}

TEST_F(MotionVectorRenderLoopTests, AMultisampledTargetGivesTheTextureItsOwnDepth)
{
    RenderTexture& single = *CreateObjectFromCode<RenderTexture>();
    m_ObjectIDs.push_back(single.GetInstanceID());
    RenderTexture& multisampled = *CreateObjectFromCode<RenderTexture>();
    m_ObjectIDs.push_back(multisampled.GetInstanceID());
    // Colour and depth bound together need equal sample counts, so a single-sampled motion texture
    // cannot borrow the depth of a 4-sample target.
    multisampled.SetAntiAliasing(4);
    EXPECT_TRUE(MotionTextureHasOwnDepth(nullptr)) << "the back buffer";
    EXPECT_FALSE(MotionTextureHasOwnDepth(&single));
    EXPECT_TRUE(MotionTextureHasOwnDepth(&multisampled));
}

TEST_F(MotionVectorRenderLoopTests, ARenderPublishesTheTextureOnlyWithDepthAndMotion)
{
    Camera& camera = MakeCamera("Motion", Vector3f(0, 0, -10));
    camera.SetClearFlags(2);
    const int32_t texture = GetPropertyId("_CameraMotionVectorsTexture");
    // A reference to the live global sheet, so the lookups after each render see what that render
    // set. A negative offset means the property is absent.
    const ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
    camera.SetDepthTextureMode(kDepthTextureMotionVectors);
    camera.StandaloneRenderWithDefaults(kRenderFlagSetupRenderTarget, nullptr, nullptr);
    // This check has to precede the render with depth: once that one has published the texture,
    // its absence could no longer be shown.
    EXPECT_LT(globals.FindPropertyOffset(texture, kShaderPropTexture), 0) << "motion without depth draws nothing";

    // A view other than the one its history began with: this render's view-projection is kept.
    camera.SetDepthTextureMode(kDepthTextureDepth | kDepthTextureMotionVectors);
    // A copy, since the render below replaces the camera's stored matrix. The camera stands at z
    // -10, so the identity view set next is bound to give a different product.
    const Matrix4x4f before = camera.GetPreviousViewProjection();
    camera.SetWorldToCameraMatrix(Matrix4x4f::identity);
    camera.StandaloneRenderWithDefaults(kRenderFlagSetupRenderTarget, nullptr, nullptr);
    EXPECT_GE(globals.FindPropertyOffset(texture, kShaderPropTexture), 0);
    const Matrix4x4f expected = GetNonJitteredViewProjection(camera, Camera::kMono);
    // Compared bit for bit: the stored matrix must be the product of the same projection and view,
    // not merely close to it.
    EXPECT_EQ(0, std::memcmp(expected.m_Data, camera.GetPreviousViewProjection().m_Data, sizeof(expected.m_Data)));
    EXPECT_NE(0, std::memcmp(before.m_Data, camera.GetPreviousViewProjection().m_Data, sizeof(before.m_Data)));
    EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount()) << "the motion texture went back with the stack";
}
