// The depth and replacement passes on the recording device: which objects reach the depth
// pass, the job split, the node and entry forms, the replacement's passes drawn object by
// object, the 64-bit item key, and forward objects joining a deferred loop's depth textures.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Loops/ReplacementRenderLoop.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Fixture for the depth and replacement passes. The tests add nodes, run a pass and compare
    // s_Draws, the drawn node indices in draw order, or count the profile events that the
    // recording device saw.
    class ReplacementRenderLoopTests : public RenderTestFixture
    {
    protected:
        // Members are initialised in declaration order, so the two-worker job queue exists before
        // the camera is made and before the snapshot queue is put to use.
        ReplacementRenderLoopTests() : m_Camera(MakeCamera("Depth", Vector3f(0, 0, -10))) { UseSnapshotQueue(); }
        // The destructor body runs before the members are destroyed, so the snapshot queue is
        // released while m_Jobs still exists.
        ~ReplacementRenderLoopTests() override { ReleaseSnapshotQueue(); }

        // The snapshot's node preparation runs on jobs.
        CullingTestJobQueue m_Jobs{ 2 };
        Camera& m_Camera;

        // A shader whose sub-shaders carry "RenderType" values (one sub-shader per value) and
        // the passes of lightModes each.
        Shader& MakeTaggedShader(const std::vector<const char*>& renderTypes, const std::vector<const char*>& lightModes)
        {
            // The instance ID goes on the fixture's list at once, so the shader is tracked even if
            // a later step stops the test.
            Shader& shader = *CreateObjectFromCode<Shader>();
            m_ObjectIDs.push_back(shader.GetInstanceID());
            SerializedShader& parsed = *shader.GetParsedForm();
            parsed.m_Name = "Test/Tagged";
            for (const char* type : renderTypes)
            {
                // Each tag value gets its own sub-shader with the full list of passes: two render
                // types and two light modes give two sub-shaders of two passes each.
                SerializedSubShader& sub = parsed.m_SubShaders.emplace_back();
                sub.m_Tags.tags[kTagRenderType] = ShaderTags::FindTagID(type);
                for (const char* mode : lightModes)
                {
                    SerializedPass& pass = sub.m_Passes.emplace_back();
                    pass.m_State.m_Name = mode;
                    // An empty mode string makes a pass with an empty name and no "LightMode" tag
                    // at all, which is not the same as a tag with an empty value.
                    if (*mode != 0)
                        pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(mode);
                    // Bits 1 and 2 are set, the same indices as the two program slots that get one
                    // sub-program each below. Mask and slots have to be changed together.
                    pass.m_ProgramMask = 0x6;
                    pass.m_Programs[1].m_SubPrograms.emplace_back();
                    pass.m_Programs[2].m_SubPrograms.emplace_back();
                }
            }
            // The build reads the parsed form, so it comes after the last sub-shader and pass have
            // been added.
            shader.EnsureBuilt();
            return shader;
        }

        int JobEvents(const char* marker) const
        {
            // The whole recorded line has to match, so a marker whose name merely starts with this
            // text is not counted. The count covers everything since the device's calls were last
            // cleared.
            const std::string call = std::string("BeginProfileEvent ") + marker;
            int count = 0;
            for (const std::string& recorded : m_Device.Calls())
                count += recorded == call ? 1 : 0;
            return count;
        }

        ShaderPassContext& Context() { return GetDefaultPassContext(); }
    };
}

TEST_F(ReplacementRenderLoopTests, DepthPassTakesOpaqueShadowCastersOnly)
{
    Material& caster = MakeMaterial(MakeShader({"ALWAYS", "SHADOWCASTER"}));
    Material& noCaster = MakeMaterial(MakeShader({"ALWAYS"}));
    AddNode(&caster, Vector3f(0, 0, 0));                                       // 0: drawn
    AddNode(&caster, Vector3f(0, 0, 1)).materials->customRenderQueue = 2501;   // 1: transparent
    AddNode(&caster, Vector3f(0, 0, 2)).materials->customRenderQueue = 2500;   // 2: the last opaque queue
    AddNode(&noCaster, Vector3f(0, 0, 3));                                     // 3: no caster pass
    AddNode(&caster, Vector3f(0, 0, 4)).rendererFlags = 3u << BaseRenderer::kCastShadowsShift;   // 4: shadows only

    RenderDepthPassForNodes(m_Results, ReplacementContext::Of(m_Results), 0, Context());
    std::vector<uint32_t> drawn = s_Draws;
    // Draw order follows the sort key and is not under test here, so the indices are put in order
    // before the comparison.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ((std::vector<uint32_t>{ 0, 2 }), drawn);
    // Two items stay far below the split size, so a single job records them.
    EXPECT_EQ(1, JobEvents("DepthPass.Job"));

    // The replacement pass keeps the shadows-only node and needs no caster or queue limit.
    s_Draws.clear();
    // The earlier nodes stay in m_Results. Their shaders come from MakeShader without a
    // "RenderType" value to match, so the replacement pass has to skip all five of them.
    Material& opaque = MakeMaterial(MakeTaggedShader({"Opaque"}, {"ALWAYS", "SHADOWCASTER"}));
    Shader& replacement = MakeTaggedShader({"Opaque"}, {"ALWAYS"});
    RenderNode& shadowsOnly = AddNode(&opaque, Vector3f(0, 0, 5));
    shadowsOnly.rendererFlags = 3u << BaseRenderer::kCastShadowsShift;
    // Queue 3000 and the shadows-only flag would each keep this node out of the depth pass. That
    // it is drawn below shows that neither filter applies to a replacement.
    shadowsOnly.materials->customRenderQueue = 3000;
    RenderReplacementForNodes(m_Results, ReplacementContext{ &replacement, kTagRenderType }, Context());
    EXPECT_EQ((std::vector<uint32_t>{ 5 }), s_Draws) << "only the node whose material has a matching \"RenderType\"";
    // The device's calls were not cleared in between, but the two passes use different markers, so
    // the depth pass above does not add to this count.
    EXPECT_EQ(1, JobEvents("ReplacementPass.Job"));
}

TEST_F(ReplacementRenderLoopTests, EntryFormDrawsTheListsSlotsAndNothingForAnEmptyList)
{
    Material& caster = MakeMaterial(MakeShader({"SHADOWCASTER"}));
    AddNode(&caster, Vector3f(0, 0, 0));
    AddNode(&caster, Vector3f(0, 0, 1));
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, m_Camera);
    BuildRenderObjectEntries(context);
    // A fatal check, because entry 1 is read further down and must exist.
    ASSERT_EQ(2u, context.opaque.size());
    const dynamic_array<RenderObjectEntry> empty(kMemTempAlloc);
    RenderDepthPassForEntries(empty, m_Results, ReplacementContext(), 0, Context());
    // Checked before the second call, since the recorded calls add up over the test. An empty list
    // must not even start a job.
    EXPECT_EQ(0, JobEvents("DepthPass.Job"));
    dynamic_array<RenderObjectEntry> second(kMemTempAlloc);
    // m_Results still holds both nodes, but the list names only the second one. The draw of slot 1
    // alone shows that the list, not the snapshot, picks the objects.
    second.push_back(context.opaque[1]);
    RenderDepthPassForEntries(second, m_Results, ReplacementContext(), 0, Context());
    EXPECT_EQ((std::vector<uint32_t>{ 1 }), s_Draws);
}

TEST_F(ReplacementRenderLoopTests, JobsSplitByTheDeviceAndTwoHundredFiftySixItems)
{
    // One split: the item count, the device's job count and the expected size of each range in
    // order.
    struct Case
    {
        size_t items;
        int deviceJobs;
        std::vector<size_t> counts;
    };
    // The expected sizes fit items / 256 + 1 ranges, capped by the device's job count but at least
    // one, and none for no items. So 255 items give one range, 256 give two, and 5000 would give
    // 20 but are capped at 2. The remainder goes to the last range: 1001 over four is 250, 250,
    // 250, 251.
    const Case cases[] = {
        { 1000, 8, { 250, 250, 250, 250 } },
        { 1001, 8, { 250, 250, 250, 251 } },
        { 255, 8, { 255 } },
        { 256, 8, { 128, 128 } },
        { 5000, 2, { 2500, 2500 } },
        { 10, 0, { 10 } },
        { 0, 8, {} },
    };
    for (const Case& c : cases)
    {
        dynamic_array<PassJobRange> ranges(kMemTempAlloc);
        SplitPassJobs(c.items, c.deviceJobs, ranges);
        std::vector<size_t> counts;
        // The running sum of the counts. Each range has to start where the previous one ended, so
        // no item is skipped or handed to two jobs.
        size_t next = 0;
        for (const PassJobRange& range : ranges)
        {
            EXPECT_EQ(next, range.first) << "consecutive ranges";
            next += range.count;
            counts.push_back(range.count);
        }
        EXPECT_EQ(c.counts, counts) << c.items << " items, " << c.deviceJobs << " device jobs";
    }

    // Through the device: a thousand objects on eight recording jobs.
    m_Device.jobCount = 8;
    Material& caster = MakeMaterial(MakeShader({"SHADOWCASTER"}));
    for (int i = 0; i < 1000; ++i)
        AddNode(&caster, Vector3f(0, 0, float(i)));
    RenderDepthPassForNodes(m_Results, ReplacementContext(), 0, Context());
    // 1000 / 256 + 1 is 4, below the eight jobs the device offers, so here the item count decides
    // and not the device.
    EXPECT_EQ(4, JobEvents("DepthPass.Job"));
    EXPECT_EQ(1000u, s_Draws.size());
}

TEST_F(ReplacementRenderLoopTests, ReplacementDrawsEveryMatchedPassObjectByObject)
{
    Material& opaque = MakeMaterial(MakeTaggedShader({"Opaque"}, {"ALWAYS"}));
    Material& cutout = MakeMaterial(MakeTaggedShader({"TransparentCutout"}, {"ALWAYS"}));
    Material& untagged = MakeMaterial(MakeShader({"ALWAYS"}));
    AddNode(&opaque, Vector3f(0, 0, 0));
    AddNode(&untagged, Vector3f(0, 0, 1));
    AddNode(&cutout, Vector3f(0, 0, 2));
    // Sub-shader 0 answers "Opaque", sub-shader 1 "TransparentCutout", each with two passes.
    Shader& replacement = MakeTaggedShader({"Opaque", "TransparentCutout"}, {"ALWAYS", "ALWAYS"});
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, m_Camera);
    BuildRenderObjectEntries(context);
    // The tag is given by name here, while the node form in the first test takes the tag's ID.
    RenderReplacementForEntries(context.opaque, m_Results, &replacement, "RenderType", Context());
    // Each object is drawn twice before the next one; the untagged material is left out.
    EXPECT_EQ((std::vector<uint32_t>{ 0, 0, 2, 2 }), s_Draws);
    // Emptied so that the check below sees only the draws of the second call.
    s_Draws.clear();
    RenderReplacementForEntries(context.opaque, m_Results, &replacement, "NoSuchTag", Context());
    EXPECT_TRUE(s_Draws.empty()) << "no material has a value for the tag";
}

TEST_F(ReplacementRenderLoopTests, ItemKeyBitFieldsAndTheDrawOrderTheyGive)
{
    Material& material = MakeMaterial(MakeShader({"SHADOWCASTER"}));
    RenderNode& node = AddNode(&material, Vector3f(0, 0, 0));
    // The node exposes its shared material data as const. The test writes through it to choose the
    // hash bits that the key is made from.
    SharedMaterialData& data = *const_cast<SharedMaterialData*>(node.materials->sharedData);
    data.m_StateKeyHash = 0x1FEu | 0x400u;   // bits 1-8 all set, bit 10 outside the field
    // Wider than the key's 16-bit mesh field, so only the low part, 0x2345, may appear there.
    node.assetID = 0x12345u;
    // Nine bits wide, so the 8-bit field keeps 0xAB and the top bit must not spill into the hash
    // field above it.
    node.firstSubMesh = 0x1AB;
    const float distance = -12.5f;
    // The key takes the float's bit pattern and not its value; memcpy reads that pattern without
    // breaking the aliasing rules.
    uint32_t bits = 0;
    std::memcpy(&bits, &distance, sizeof(bits));

    // From the low end the key holds 16 bits of mesh ID, 8 of first sub-mesh, 8 of state hash, 10
    // of distance, 14 of static batch mesh and 8 of the last argument. A higher field outweighs
    // all those below it when keys are compared.
    uint64_t key = MakeReplacementSortKey(node, data, distance, 3);
    EXPECT_EQ(0x2345u, key & 0xFFFFu);
    EXPECT_EQ(0xABu, (key >> 16) & 0xFFu);
    // The field is bits 1 to 8 of the hash. Bit 10, if it were not masked off, would land in key
    // bit 33 and upset the distance check that follows.
    EXPECT_EQ(0xFFu, (key >> 24) & 0xFFu);
    // -12.5 is 0xC1480000 as a float, so its top ten bits, the sign, the exponent and one mantissa
    // bit, are 0x305.
    EXPECT_EQ(bits >> 22, (key >> 32) & 0x3FFu);
    EXPECT_EQ(0x3FFFu, (key >> 42) & 0x3FFFu) << "not statically batched: all ones";
    EXPECT_EQ(3u, key >> 56);
    // A sub-mesh count other than zero is what marks the node as statically batched; the same mesh
    // ID then fills the batch field as well.
    node.subMeshCount = 2;
    key = MakeReplacementSortKey(node, data, distance, 3);
    EXPECT_EQ(0x2345u & 0x3FFFu, (key >> 42) & 0x3FFFu) << "a static batch's mesh";

    // Drawn by key: the lower mesh ID first, whatever the list order.
    node.subMeshCount = 0;
    // This field sits above the mesh ID in the key, so a leftover value could decide the order in
    // place of the IDs compared here.
    node.firstSubMesh = 0;
    node.assetID = 9;
    AddNode(&material, Vector3f(0, 0, 1)).assetID = 4;
    RenderDepthPassForNodes(m_Results, ReplacementContext(), 0, Context());
    // Mesh 4 was added second but has the smaller key, so its node 1 is drawn before node 0 with
    // mesh 9.
    EXPECT_EQ((std::vector<uint32_t>{ 1, 0 }), s_Draws);
}

// A deferred loop's depth textures take the forward objects too: transparent ones reach the
// depth-normals texture (every slot the replacement matches) but never the depth pass.
TEST_F(ReplacementRenderLoopTests, ForwardObjectsJoinTheDepthTexturesTheCameraAsksFor)
{
    // A copy of the global caps, taken before they are changed through the reference below and
    // written back at the end of the test.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToDepthTexture = true;
    caps.npotSupport = NPOTSupport::kFull;
    for (uint32_t format : { kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt })
        caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(settings.GetInstanceID());
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    // The depth-normals pass draws with the shader set here. Its one sub-shader answers
    // "Transparent", the tag value of the glass material below.
    BuiltinShaderSettings& depthNormals = settings.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals);
    depthNormals.m_Mode = 1;
    depthNormals.m_Shader = PPtr<Shader>(&MakeTaggedShader({"Transparent"}, {"ALWAYS"}));
    RenderTexture* depth = GetRenderBufferManager().GetTempBuffer(16, 16, 2, kFormatRGBA8_UNorm, 0);
    RenderTexture* normals = GetRenderBufferManager().GetTempBuffer(16, 16, 2, kFormatRGBA8_UNorm, 0);
    ASSERT_TRUE(depth != nullptr && normals != nullptr && depth->Create() && normals->Create());

    // The glass has a caster pass, so only its queue can keep it out of the depth pass.
    Material& glass = MakeMaterial(MakeTaggedShader({"Transparent"}, {"ALWAYS", "SHADOWCASTER"}));
    AddNode(&glass, Vector3f(0, 0, 0)).materials->customRenderQueue = 3000;
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, m_Camera);
    BuildRenderObjectEntries(context);
    // With an empty list the checks for no draws below would pass without testing anything.
    ASSERT_EQ(1u, context.transparent.size());
    // No texture asked for, depth alone, then depth with normals. Depth alone opens the outer
    // marker but draws nothing, and the last mode draws node 0 once, through the replacement.
    for (uint32_t mode : { 0u, uint32_t(kDepthTextureDepth), uint32_t(kDepthTextureDepth | kDepthTextureDepthNormals) })
    {
        s_Draws.clear();
        // The draws and the device's calls are separate records, and both have to start empty for
        // each mode to be counted by itself.
        m_Device.ClearCalls();
        m_Camera.SetDepthTextureMode(mode);
        RenderForwardObjectsIntoDepthTextures(context, depth, normals, context.transparent, true, false, false, Context());
        EXPECT_EQ(mode == 0 ? 0 : 1, JobEvents("RenderDeferred.ForwardObjectsIntoDepth")) << mode;
        EXPECT_EQ(0, JobEvents("DepthPass.Job")) << "queue 3000 gives the depth pass no item";
        EXPECT_EQ((mode & kDepthTextureDepthNormals) != 0 ? std::vector<uint32_t>{ 0 } : std::vector<uint32_t>{}, s_Draws) << mode;
    }
    s_Draws.clear();
    // The camera still asks for both textures after the loop, so the missing depth target is the
    // only reason for nothing being drawn.
    RenderForwardObjectsIntoDepthTextures(context, nullptr, normals, context.transparent, true, false, false, Context());
    EXPECT_TRUE(s_Draws.empty()) << "nothing without a depth texture";

    GetRenderBufferManager().ReleaseTempBuffer(depth);
    GetRenderBufferManager().ReleaseTempBuffer(normals);
    // The manager slot is global and holds a plain pointer to this test's settings object, so it
    // is emptied before the test ends.
    SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
    GetGraphicsCaps() = savedCaps;
}
