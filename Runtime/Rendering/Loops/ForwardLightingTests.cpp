// The forward loop with lights, on the recording device: what each pass of each object gets
// from its lights block (the base pass's main and vertex lights, one additional pass per
// per-pixel light with its scissor, the vertex-lit fallback's lights), the settings byte the
// sub-shader and the node give the block, and the per-object list's exclude flag.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"
#include "Runtime/Rendering/Loops/ForwardLightsBlock.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Rendering/Lights/LightShaderConstants.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The light values one draw saw.
    struct LitDraw
    {
        // Index of the node drawn. The loop sorts its draws, so tests match a draw to its node
        // through this and not only through its place in the list.
        uint32_t node;
        Vector4f lightColor0;
        // For a directional light, the direction towards the light with w 0; for a point or spot
        // light, its position with w 1.
        Vector4f lightPosition0;
        Vector4f vertexColor0;
        Vector4f vertexColor1;
        // The x coordinates of the vertex lights, one light per component, so x belongs to vertex
        // light 0.
        Vector4f fourLightPosX;
        Vector4f vertexLightParams;
        bool scissored;
        // Read from the device whether or not the scissor is on, so it means something only when
        // scissored is true.
        RectInt scissor;
        Vector4f occlusionSelector;
        // This and reflection are the IDs of the textures bound at the moment of the draw.
        int32_t shadowMask;
        int32_t reflection;
    };
    // Kept at file scope because a node's draw callback is a plain function with no pointer back
    // to the fixture. Draws append to it, and only the fixture's constructor clears it, so a
    // second Draw() in one test adds to the first one's results.
    std::vector<LitDraw> s_LitDraws;

    int TextureSlot(const char* name)
    {
        // The name has to be one of the builtin texture parameters, because callers index the
        // device's texture table with the slot.
        int slot = -1;
        FindBuiltinTextureParam(name, &slot);
        return slot;
    }

    int ShadowMaskSlot() { return TextureSlot("trelm_ShadowMask"); }

    Vector4f LitVector(const char* name)
    {
        // The device holds just the latest value of each parameter. The value belongs to a given
        // draw only if it is read inside that draw's callback.
        return GetGfxDevice().GetBuiltinState().vectors[BuiltinVectorParamIndex(name)];
    }

    // Stands in for real geometry as the node's draw callback. By the time it runs the loop has
    // set the pass's state, and the values are copied out here because the next pass or object
    // overwrites them.
    void RecordLitDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
    {
        GfxDevice& device = GetGfxDevice();
        // The initialisers follow the order of LitDraw's fields. Most of them are Vector4f, so a
        // field moved in the struct but not here would still compile and put values under the
        // wrong name.
        s_LitDraws.push_back(LitDraw{ nodeIndex, LitVector("_LightColor0"), LitVector("_WorldSpaceLightPos0"), LitVector("trelm_LightColor0"),
                                      LitVector("trelm_LightColor1"), LitVector("trelm_4LightPosX0"), LitVector("trelm_VertexLightParams"),
                                      device.IsScissorEnabled(), device.GetScissorRect(), LitVector("trelm_OcclusionMaskSelector"),
                                      device.GetBuiltinState().textures[ShadowMaskSlot()].textureID,
                                      device.GetBuiltinState().textures[TextureSlot("trelm_SpecCube0")].textureID });
    }

    void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
    {
        // The tolerance is absolute. It absorbs the rounding of a direction that went through a
        // quaternion and a matrix, and of the faded colours.
        EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
        EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
    }

    // A test builds a material and its nodes, adds lights, gives every node its light list with
    // SetLists, then calls Draw() to look at the recorded draws or Prepare() to look at the blocks
    // without drawing. Lights and nodes are tied together only by index: a list entry names a
    // light by its place in the snapshot, and lists are given in node order.
    class ForwardLightingTests : public RenderTestFixture
    {
    protected:
        ForwardLightingTests()
        {
            // The vector outlives each test, so draws of the previous one have to go.
            s_LitDraws.clear();
            m_Snapshot = TRELM_NEW(RenderSceneSnapshot, kMemTempJobAlloc)(kMemTempJobAlloc);
            QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
            m_ObjectIDs.push_back(quality.GetInstanceID());
            // The manager slot is global. What it held is kept here so that the destructor can put
            // it back for whatever runs next.
            m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
            SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
            m_Quality = &quality;
            // Writes through m_Quality, so it has to come after the assignment above. Tests that
            // say nothing else get one per-pixel light per object.
            SetPixelLightCount(1);
            // With an origin off zero and sides of different length, a scissor rectangle that
            // dropped the offset or swapped the axes would differ from the expected one.
            m_Device.SetViewport(RectInt{ 10, 20, 200, 100 });
        }
        ~ForwardLightingTests() override
        {
            SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
            // The snapshot's entries hold the records' only references.
            RenderSceneSnapshot::Release(m_Snapshot);
        }

        // Changes only the current level of the fixture's own settings object. It takes effect at
        // the next Draw() or Prepare().
        void SetPixelLightCount(int count) { m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())].pixelLightCount = count; }

        // A light entry over a new record at position (turned a quarter about y, so forward is
        // +x), of the colour, range 10, on screen over the rectangle.
        ActiveLight& AddLight(int type, const Vector3f& position, const ColorRGBAf& color, const Rectf& rect = Rectf(0.0f, 0.0f, 1.0f, 1.0f))
        {
            SharedLightData* record = SharedLightData::Create(kMemDefault);
            Matrix4x4f localToWorld, worldToLocal;
            // The quaternion is sin 45° on y and cos 45° on w, a turn of 90° that takes +z to +x.
            localToWorld.SetTR(position, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
            Matrix4x4f::Invert_Affine(localToWorld, worldToLocal);
            record->SetTransform(localToWorld, worldToLocal);
            record->m_Type = type;
            record->m_Color = color;
            record->m_Range = 10.0f;
            // Comes after the transform, type, colour and range are in the record, so that the
            // shader constants, which Color() reads, are worked out from the final values.
            record->Precalc(false);
            ActiveLight entry;
            entry.light = record;
            entry.type = type;
            // Reaches all 32 layers; a test that wants the light to miss an object clears that
            // layer's bit.
            entry.cullingMask = 0xFFFFFFFFu;
            // Type, position and range are held both in the record and in the entry, and the two
            // have to agree.
            entry.position = position;
            entry.range = 10.0f;
            entry.screenRects[0] = rect;
            // Only a directional light added to an empty list becomes the main light, so a test
            // adds its sun first. It then sits at index 0 and is left out of the per-object lists.
            if (type == kLightDirectional && m_Snapshot->activeLights.lights.empty())
                m_Snapshot->activeLights.hasMainLight = true;
            // The place the entry gets here is the index that LightCandidate pairs use in
            // SetLists.
            m_Snapshot->activeLights.lights.push_back(entry);
            return m_Snapshot->activeLights.lights.back();
        }

        // Lit node at the origin drawn by RecordLitDraw.
        RenderNode& AddLitNode(Material& material)
        {
            RenderNode& node = AddNode(&material, Vector3f(0, 0, 0));
            node.draw = &RecordLitDraw;
            return node;
        }

        // Each node's list, in node order: (active light index, importance) pairs; an
        // excluding list has its start's sign bit.
        void SetLists(const std::vector<std::vector<LightCandidate>>& lists, const std::vector<bool>& excluding = {})
        {
            // All lists lie end to end in one array, with one start per node and a closing end, so
            // node n's candidates run from offset n to offset n + 1. Lists of 11 and 3 lights give
            // the offsets 0, 11, 14. The lists are replaced as a whole on each call.
            PerObjectLightCullingOutput& output = m_Snapshot->perObjectLights;
            output.lightCandidates.clear();
            output.nodeLightOffsets.clear();
            for (size_t n = 0; n < lists.size(); ++n)
            {
                uint32_t start = uint32_t(output.lightCandidates.size());
                // The vector of flags may be shorter than the lists, or empty; a node past its end
                // does not exclude. The flag shares the word with the start, so a reader has to
                // mask it off before using the start as an index.
                if (n < excluding.size() && excluding[n])
                    start |= PerObjectLightCullingOutput::kOffScreenBit;
                output.nodeLightOffsets.push_back(int32_t(start));
                for (const LightCandidate& candidate : lists[n])
                    output.lightCandidates.push_back(candidate);
            }
            // The last node's list needs an end too. With no lists at all this leaves the single
            // offset 0.
            output.nodeLightOffsets.push_back(int32_t(output.lightCandidates.size()));
        }

        void Init(RenderLoopContext& context)
        {
            // Nodes from AddLitNode all sit at the origin, equally far from this camera, so
            // distance gives no order between them.
            Camera& camera = MakeCamera("Lit", Vector3f(0, 0, -10));
            camera.SetOrthographic(true);
            InitContext(context, camera);
            context.snapshot = m_Snapshot;
            BuildRenderObjectEntries(context);
        }

        void Draw()
        {
            // The context lives for one call, while the nodes and the snapshot stay in the
            // fixture. A test can therefore change the lights or lists and draw again.
            RenderLoopContext context(kMemTempJobAlloc);
            Init(context);
            DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);
        }

        // The blocks prepare gives the opaque list's entries, and the sub-shaders it picks; the
        // list itself is left as it was.
        void Prepare(dynamic_array<ForwardRenderItem>& items, ForwardLightsBuffer& lights, dynamic_array<int16_t>* subShaders = nullptr)
        {
            RenderLoopContext context(kMemTempJobAlloc);
            Init(context);
            // The blocks point at entries of the snapshot's light list, not at the context, so
            // they can still be read after this returns, as long as no light is added in between.
            PrepareForwardRenderItems(context, context.opaque, items, lights, nullptr, nullptr, subShaders);
            // The choice of sub-shader comes back through subShaders and is not written into the
            // entries.
            for (const RenderObjectEntry& entry : context.opaque)
                EXPECT_EQ(-1, entry.subShaderIndex) << "the list's ask for the current sub-shader stays";
        }

        // The expected colour is taken from the record's constants and not from the colour passed
        // to AddLight, so the tests do not depend on how Precalc turns one into the other.
        const Vector4f& Color(const ActiveLight& light) const { return light.light->m_ShaderConstants.color; }

        // Owned by the fixture: allocated in the constructor, released in the destructor.
        RenderSceneSnapshot* m_Snapshot = nullptr;
        QualitySettings* m_Quality = nullptr;
        // What the quality slot held before the test; the destructor puts it back.
        Object* m_PreviousQuality = nullptr;
    };
}

TEST_F(ForwardLightingTests, BasePassDrawsTheMainAndVertexLightsAndEachPixelLightAddsAScissoredPass)
{
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE", "FORWARDADD"}));
    AddLitNode(material);
    const ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    const ActiveLight& pixel = AddLight(kLightPoint, Vector3f(1, 2, 3), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    const ActiveLight& vertex = AddLight(kLightPoint, Vector3f(-4, 0, 0), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // The budget of one goes to the more important point light; the cut at the list's head
    // fades nothing.
    SetLists({ { { 1, 5.0f }, { 2, 1.0f } } });
    Draw();

    // Three lights but two draws: the sun and the blue light share the base pass, and only the
    // green one gets a pass of its own.
    ASSERT_EQ(2u, s_LitDraws.size());
    const LitDraw& base = s_LitDraws[0];
    ExpectVector(Color(sun), base.lightColor0, "the main light's colour");
    // The main light faces +x: its direction towards the light is -x.
    ExpectVector(Vector4f(-1.0f, 0.0f, 0.0f, 0.0f), base.lightPosition0, "the main light's direction");
    ExpectVector(Color(vertex), base.vertexColor0, "vertex light 0");
    ExpectVector(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), base.vertexColor1, "no second vertex light");
    EXPECT_FLOAT_EQ(-4.0f, base.fourLightPosX.x);
    EXPECT_FALSE(base.scissored);

    const LitDraw& add = s_LitDraws[1];
    // With a budget of one, the last pixel light is also the first. The fade used for longer lists
    // would give (5 - 1) / (5 - 1 + 0.001) = 0.99975 here, but the full colour is expected.
    ExpectVector(Color(pixel), add.lightColor0, "the pixel light's colour");
    ExpectVector(Vector4f(1.0f, 2.0f, 3.0f, 1.0f), add.lightPosition0, "the pixel light's position");
    ASSERT_TRUE(add.scissored);
    // (0.25, 0.5, 0.5, 0.25) of the viewport (10, 20, 200, 100).
    EXPECT_EQ((RectInt{ 60, 70, 100, 25 }), add.scissor);
    EXPECT_FALSE(m_Device.IsScissorEnabled()) << "the scissor is reset after the pass";
}

TEST_F(ForwardLightingTests, AdditionalPassesRunOncePerPixelLightWithTheLastWeighedByThePixelFade)
{
    SetPixelLightCount(2);
    // There is no base pass, so each recorded draw is an additional pass and draw i belongs to
    // pixel light i.
    Material& material = MakeMaterial(MakeShader({"FORWARDADD"}));
    AddLitNode(material);
    // Nothing to add: the object whose only pass is "FORWARDADD" draws nothing.
    SetLists({ {} });
    Draw();
    EXPECT_TRUE(s_LitDraws.empty());

    const ActiveLight& a = AddLight(kLightPoint, Vector3f(1, 0, 0), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    const ActiveLight& b = AddLight(kLightSpot, Vector3f(2, 0, 0), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Over the budget and without a pass that could show it as a vertex light. It matters only
    // through its importance of 2, the level the fade is measured from.
    AddLight(kLightPoint, Vector3f(3, 0, 0), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // Budget 2 over importances 5, 3, 2: the cut at 1 fades the spot light to (3 - 2) / (5 - 2 + 0.001).
    SetLists({ { { 0, 5.0f }, { 1, 3.0f }, { 2, 2.0f } } });
    Draw();
    ASSERT_EQ(2u, s_LitDraws.size());
    ExpectVector(Color(a), s_LitDraws[0].lightColor0, "the first light at full weight");
    // About 0.333. The 0.001 in the divisor keeps it above zero when the importances are equal.
    const float fade = 1.0f / 3.001f;
    const Vector4f& bColor = Color(b);
    ExpectVector(Vector4f(bColor.x * fade, bColor.y * fade, bColor.z * fade, bColor.w * fade), s_LitDraws[1].lightColor0, "the faded last light");
    // The fade weighs the colour only; the position stays as it was.
    ExpectVector(Vector4f(2.0f, 0.0f, 0.0f, 1.0f), s_LitDraws[1].lightPosition0, "the spot light's position");
}

TEST_F(ForwardLightingTests, VertexLitFallbackTakesUpToEightListedLightsAndTheLightmappedPass)
{
    Material& material = MakeMaterial(MakeShader({"VERTEX", "VERTEXLM"}));
    AddLitNode(material);
    AddLitNode(material).lightmapIndex = 0;
    std::vector<LightCandidate> list;
    // Eleven lights go past the limit of eight. Importance falls from 20 to 10, so the list is in
    // descending order, and each light has its own x and its own red, which tells the slots apart.
    for (int i = 0; i < 11; ++i)
    {
        AddLight(kLightPoint, Vector3f(float(i), 0, 0), ColorRGBAf(0.1f * float(i), 0.0f, 0.0f, 1.0f));
        list.push_back(LightCandidate{ i, 20.0f - float(i) });
    }
    // Node 0 lists all eleven lights and the lightmapped node 1 only three, so the count alone
    // shows whose lights a draw got.
    SetLists({ list, { list[0], list[1], list[2] } });

    dynamic_array<ForwardRenderItem> items(kMemTempAlloc);
    ForwardLightsBuffer lights;
    Prepare(items, lights);
    ASSERT_EQ(2u, items.size());
    // Prepared items keep the order of the entries, node 0 first. The sort by lightmap shows only
    // in the draws further down.
    EXPECT_EQ(kLightModeVertex, items[0].GetLightMode());
    EXPECT_EQ(kLightModeVertexLM, items[1].GetLightMode()) << "a lightmapped object draws its VERTEXLM pass and skips VERTEX";
    // Eight of the eleven listed lights are taken. The pixel light budget of one has no part in
    // it, since a vertex-lit pass has no per-pixel lights.
    EXPECT_EQ(8, lights.Get(items[0].entryIndex).vertexLightCount);

    Draw();
    ASSERT_EQ(2u, s_LitDraws.size());
    // The lightmapped node sorts first.
    EXPECT_EQ(1u, s_LitDraws[0].node);
    EXPECT_EQ(3.0f, s_LitDraws[0].vertexLightParams.x);
    EXPECT_EQ(8.0f, s_LitDraws[1].vertexLightParams.x);
    ExpectVector(Color(m_Snapshot->activeLights.lights[1]), s_LitDraws[1].vertexColor1, "listed light 1 in slot 1");
}

TEST_F(ForwardLightingTests, SettingsByteFollowsTheSubShaderAndTheExcludeFlag)
{
    AddLight(kLightDirectional, Vector3f(0, 5, 0), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // Marked off screen, yet it heads the list with importance 5. It is dropped only for a node
    // whose list has the exclude flag.
    AddLight(kLightPoint, Vector3f(1, 0, 0), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)).offScreen = 1;
    AddLight(kLightPoint, Vector3f(2, 0, 0), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    struct Case
    {
        std::vector<const char*> modes;
        std::vector<const char*> flags;
        bool excluding;
        // Expected number of per-pixel lights, each of which gets an additional pass.
        int additional;
        int vertex;
        const char* what;
    };
    // Every case lists light 1 at importance 5 and light 2 at 1, with a budget of one. Normally
    // light 1 is the pixel light and light 2 the vertex light. Without an additional pass both go
    // to the vertices. With the exclude flag light 1 is gone, so light 2 takes the budget and
    // nothing is left for the vertices.
    const Case cases[] = {
        { { "FORWARDBASE", "FORWARDADD" }, {}, false, 1, 1, "one pixel light, the next a vertex light" },
        { { "FORWARDBASE" }, {}, false, 0, 2, "no FORWARDADD pass: every listed light per vertex" },
        { { "FORWARDBASE", "FORWARDADD" }, { "ONLYDIRECTIONAL" }, false, 0, 0, "the main directional light only" },
        { { "FORWARDBASE", "FORWARDADD" }, {}, true, 1, 0, "the off-screen light left out" },
    };
    for (const Case& c : cases)
    {
        // The queue would otherwise keep the previous case's node, and block 0 would belong to
        // that one.
        m_Queue.GetNodes().clear();
        m_Queue.SetNodeCount(0);
        Material& material = MakeMaterial(MakeShader(c.modes, nullptr, c.flags));
        AddLitNode(material);
        SetLists({ { { 1, 5.0f }, { 2, 1.0f } } }, { c.excluding });
        dynamic_array<ForwardRenderItem> items(kMemTempAlloc);
        ForwardLightsBuffer lights;
        Prepare(items, lights);
        ASSERT_FALSE(items.empty()) << c.what;
        const ForwardLightsBlock& block = lights.Get(0);
        EXPECT_EQ(c.additional, block.additionalLightCount) << c.what;
        EXPECT_EQ(c.vertex, block.vertexLightCount) << c.what;
        // The main light does not come from the per-object list, so neither the budget, the flag
        // nor the missing pass changes it.
        EXPECT_EQ(&m_Snapshot->activeLights.lights[0], block.mainLight) << c.what;
    }
}

TEST_F(ForwardLightingTests, ObjectsOfOneMaterialWithOtherLightsSetUpTheirOwn)
{
    // With no additional pass, a node's single listed light goes to vertex slot 0, where the draw
    // records it.
    Material& material = MakeMaterial(MakeShader({"FORWARDBASE"}));
    AddLitNode(material);
    AddLitNode(material);
    AddLitNode(material);
    const ActiveLight& red = AddLight(kLightPoint, Vector3f(1, 0, 0), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    const ActiveLight& green = AddLight(kLightPoint, Vector3f(2, 0, 0), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Nodes 0 and 2 share their lights (and may share a batch); node 1 has its own.
    SetLists({ { { 0, 1.0f } }, { { 1, 1.0f } }, { { 0, 1.0f } } });
    Draw();
    ASSERT_EQ(3u, s_LitDraws.size());
    // Goes by the node's index because sorting or batching may change the order. If node 1 were
    // drawn with its neighbours' lights, it would show red here.
    for (const LitDraw& draw : s_LitDraws)
        ExpectVector(Color(draw.node == 1 ? green : red), draw.vertexColor0, ("node " + std::to_string(draw.node) + "'s vertex light").c_str());
}

// Objects of one material in a row share one prepared block and pass list; an object among
// them that differs in a word its block or passes are chosen by gets its own, and the next
// like the first gets what the first got.
TEST_F(ForwardLightingTests, AnObjectInARunOfOneMaterialWithOtherLightingWordsIsPreparedAlone)
{
    AddLight(kLightDirectional, Vector3f(0, 5, 0), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    AddLight(kLightPoint, Vector3f(1, 0, 0), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Taken once both lights are in the list, so that the address stays the one the blocks point
    // at.
    const ActiveLight* sun = &m_Snapshot->activeLights.lights[0];
    // Leaves the sun reaching every layer but 5, which is the layer one of the cases moves its
    // node to.
    m_Snapshot->activeLights.lights[0].cullingMask = ~(1u << 5);
    struct Case
    {
        std::vector<const char*> modes;
        // Changes the one node that is to stand out. A plain function pointer is enough, as the
        // lambdas below capture nothing.
        void (*differ)(RenderNode&);
        // True when the difference lies in the node's light list and not in the node itself.
        bool ownList;
        int32_t lightMode;
        const ActiveLight* mainLight;
        // In these cases an untouched probe field in the renderer flags gives mode 1 and a 4 in it
        // gives mode 5, while a vertex-lit pass leaves the mode at 0.
        int32_t probeMode;
        int vertexLights;
        const char* what;
    };
    const Case cases[] = {
        { { "VERTEX", "VERTEXLM" }, [](RenderNode& node) { node.lightmapIndex = 0; }, false, kLightModeVertexLM, nullptr, 0, 0,
          "a lightmapped object takes the VERTEXLM pass" },
        { { "FORWARDBASE" }, [](RenderNode& node) { node.layer = 5; }, false, kLightModeForwardBase, nullptr, 1, 0,
          "an object the main light does not reach has none" },
        { { "FORWARDBASE" }, [](RenderNode& node) { node.rendererFlags |= 4u << BaseRenderer::kLightProbeShift; }, false, kLightModeForwardBase,
          sun, 5, 0, "custom probe values" },
        { { "FORWARDBASE" }, [](RenderNode&) {}, true, kLightModeForwardBase, sun, 1, 1,
          "an object with a light of its own" },
    };
    for (const Case& c : cases)
    {
        m_Queue.GetNodes().clear();
        m_Queue.SetNodeCount(0);
        Material& material = MakeMaterial(MakeShader(c.modes));
        // Nodes 0 and 1 form the run, node 2 breaks it, and node 3 is like the first again.
        for (int n = 0; n < 4; ++n)
        {
            RenderNode& node = AddLitNode(material);
            if (n == 2)
                c.differ(node);
        }
        // At most node 2 has a light. With a list of its own the offsets are 0, 0, 0, 1, 1,
        // otherwise all five are 0, so node 3's start can differ from node 0's although both lists
        // are empty.
        SetLists({ {}, {}, c.ownList ? std::vector<LightCandidate>{ { 1, 1.0f } } : std::vector<LightCandidate>{}, {} });
        dynamic_array<ForwardRenderItem> items(kMemTempAlloc);
        ForwardLightsBuffer lights;
        dynamic_array<int16_t> subShaders(kMemTempAlloc);
        Prepare(items, lights, &subShaders);
        ASSERT_EQ(4u, items.size()) << c.what;
        ASSERT_EQ(4u, subShaders.size()) << c.what;
        for (int32_t n = 0; n < 4; ++n)
        {
            const ForwardRenderItem& item = items[size_t(n)];
            // Stops here on a mismatch, because the block and the sub-shader below are looked up
            // by n.
            ASSERT_EQ(n, item.entryIndex) << c.what;
            const ForwardLightsBlock& block = lights.Get(n);
            EXPECT_EQ(0, subShaders[size_t(n)]) << c.what << ", node " << n << ": the shader's one sub-shader";
            if (n == 2)
            {
                EXPECT_EQ(c.lightMode, item.GetLightMode()) << c.what;
                EXPECT_EQ(c.mainLight, block.mainLight) << c.what;
                EXPECT_EQ(c.probeMode, block.lightProbeMode) << c.what;
                EXPECT_EQ(c.vertexLights, block.vertexLightCount) << c.what;
                // Offsets tell where a node's block is stored: different offsets mean that node 2
                // did not reuse the run's block.
                EXPECT_NE(lights.offsets[0], lights.offsets[2]) << c.what;
                continue;
            }
            // The std::string makes this compare the characters; two bare const char pointers
            // would be compared by address.
            EXPECT_EQ(c.modes[0] == std::string("VERTEX") ? kLightModeVertex : kLightModeForwardBase, item.GetLightMode()) << c.what << ", node " << n;
            if (n == 1)
                EXPECT_EQ(lights.offsets[0], lights.offsets[1]) << c.what << ": the second node shares the first block";
            // Node 3 is held only to the contents of the first block, not to its offset, so it may
            // share that block or have an equal one.
            EXPECT_EQ(lights.Get(0).lightProbeMode, block.lightProbeMode) << c.what << ", node " << n;
            EXPECT_EQ(0, block.vertexLightCount) << c.what << ", node " << n;
            EXPECT_EQ(c.modes[0] == std::string("VERTEX") ? nullptr : sun, block.mainLight) << c.what << ", node " << n;
        }
    }
}

// Objects that blend no probes draw with the default reflection, also right after an object
// that blended one; the one that blends draws with its probe.
TEST_F(ForwardLightingTests, ObjectsAroundOneThatBlendsAProbeDrawWithTheDefaultReflection)
{
    Material& material = MakeMaterial(MakeShader({ "FORWARDBASE" }));
    // Used both as the nodes' bounds and as the probe's box, so the nodes lie wholly inside the
    // probe.
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    for (int n = 0; n < 4; ++n)
    {
        RenderNode& node = AddLitNode(material);
        node.reflectionProbeBounds = box;
        // Only node 1 asks for probe blending. Nodes 0, 2 and 3 keep the default and stand before
        // and after it.
        if (n == 1)
            node.rendererFlags |= 1u << BaseRenderer::kReflectionProbeShift;
    }
    SetLists({ {}, {}, {}, {} });
    // 7 for the default and 100 for the probe are made-up IDs; they only have to differ, so that
    // the recorded one shows which was bound.
    for (ReflectionProbeSlot& slot : m_Snapshot->defaultReflectionProbes.slots)
        slot.texture = 7;
    VisibleReflectionProbe probe{};
    probe.data.importance = 1;
    probe.data.textureID = 100;
    probe.data.probeMatrix = Matrix4x4f::identity;
    probe.box = box;
    probe.visible = 1;
    m_Snapshot->reflectionProbes.push_back(probe);
    PerObjectReflectionProbeCullingOutput& lists = m_Snapshot->perObjectReflectionProbes;
    lists.probeCandidateIndices.push_back(0);
    // Five offsets for four nodes: node 1's list runs from 0 to 1 and holds the probe, while nodes
    // 0, 2 and 3 have empty ranges.
    for (int32_t offset : { 0, 0, 1, 1, 1 })
        lists.nodeProbeOffsets.push_back(offset);
    Draw();
    ASSERT_EQ(4u, s_LitDraws.size());
    for (const LitDraw& draw : s_LitDraws)
        EXPECT_EQ(draw.node == 1 ? 100 : 7, draw.reflection) << "node " << draw.node;
}

// A lightmapped object under a mixed shadow-mask main light draws with the lightmap's shadow
// mask and the light's channel selected; the object without a lightmap next to it does not.
TEST_F(ForwardLightingTests, LightmappedObjectsTakeTheirLightmapsShadowMaskUnderAMixedMainLight)
{
    Texture2D* shadowMask = CreateObjectFromCode<Texture2D>();
    m_ObjectIDs.push_back(shadowMask->GetInstanceID());
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    m_ObjectIDs.push_back(settings->GetInstanceID());
    // One lightmap at index 0, the index the first node is given below.
    dynamic_array<LightmapData> lightmaps(1, kMemDefault);
    lightmaps[0].m_ShadowMask = shadowMask;
    settings->AppendLightmaps(1, lightmaps);
    // The fixture's destructor restores only the quality slot, so this test keeps the old lightmap
    // settings and puts them back itself.
    Object* previous = GetManagerBySlot(ManagerContext::kLightmapSettings);
    SetManagerBySlot(ManagerContext::kLightmapSettings, settings);

    Material& material = MakeMaterial(MakeShader({ "FORWARDBASE" }));
    AddLitNode(material).lightmapIndex = 0;
    AddLitNode(material);
    ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    // The entry sees its record as const, but AddLight created it as a modifiable object, so
    // casting the const away to fill in the baking output is allowed.
    SharedLightData& record = const_cast<SharedLightData&>(*sun.light);
    record.m_BakingOutput = LightBakingOutput{ -1, 2, 1, 2, true };
    SetLists({ {}, {} });

    // Puts another texture in the slot first, so that finding the lightmap's mask there shows the
    // loop bound it for this draw.
    m_Device.SetBuiltinTexture(ShadowMaskSlot(), 99, 2);
    Draw();
    ASSERT_EQ(2u, s_LitDraws.size());
    EXPECT_EQ(0u, s_LitDraws[0].node) << "the lightmapped node sorts first";
    EXPECT_EQ(int32_t(shadowMask->GetTextureID()), s_LitDraws[0].shadowMask);
    // The selector has a 1 in the component of the light's channel and 0 in the others; channel 2,
    // counted from 0, is z.
    ExpectVector(Vector4f(0, 0, 1, 0), s_LitDraws[0].occlusionSelector, "channel 2");
    SetManagerBySlot(ManagerContext::kLightmapSettings, previous);
}
