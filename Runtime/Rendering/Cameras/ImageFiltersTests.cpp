// Image filters on the recording device: the lists' order and replacement, the built-in blit
// material a source chooses (each test shader has index + 1 passes, so the draw count names
// the material), pass selection and its message, the quad's flip, the grab of a null source,
// and the chain's temporaries (their formats, the LDR rule, the pool emptied after the chain).
#include "Runtime/Rendering/Cameras/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ImageFiltersTestsDetail
{
    using namespace ImageFilterFunctions;

    // Entry i is registered with the mapper under this name, and a blit that picks material i
    // finds its shader by that name. The order therefore has to match the kBlitMaterial indices.
    // If two entries were swapped, the lookup would still succeed but the pass counts would sit on
    // the wrong names, and the draw counts in the tests would point to the wrong material.
    const char* const kBlitShaders[kBlitMaterialCount] = {
        "Hidden/BlitCopy",
        "Hidden/VR/BlitTexArraySlice",
        "Hidden/BlitCopyDepth",
        "Hidden/ConvertTexture",
        "Hidden/BlitToDepth",
        "Hidden/BlitToDepth_MSAA",
        "Hidden/VR/BlitTexArraySliceToDepth",
        "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
        "Hidden/VR/BlitFromTex2DToTexArraySlice",
    };

    // What each filter callback saw, in order.
    struct FilterCall
    {
        // 0, 1 or 2 for FilterA, FilterB or FilterC.
        int tag;
        // Kept to compare identity with the textures of the test and with the neighbouring call,
        // so that one filter's destination can be shown to be the next one's source.
        RenderTexture* source;
        RenderTexture* destination;
        // Formats are copied while the callback runs, because a chain temporary goes back to the
        // pool before the test looks at the record. -1 stands for a null texture.
        int sourceFormat;
        int destinationFormat;
    };
    // Filter callbacks are plain functions that can't capture anything, so the log has to live
    // outside the fixture. It outlasts a single test: the constructor clears it, and a test that
    // runs several chains clears it again before each one.
    std::vector<FilterCall> s_Calls;

    void Record(int tag, RenderTexture* source, RenderTexture* destination)
    {
        s_Calls.push_back(FilterCall{ tag, source, destination, source != nullptr ? source->GetColorFormat() : -1,
                                      destination != nullptr ? destination->GetColorFormat() : -1 });
    }
    // A filter is recognised by its component together with its callback, so the tests need
    // several distinct functions. None of them draws, which means that any draw counted after a
    // chain comes from the chain's own copies.
    void FilterA(Object*, RenderTexture* s, RenderTexture* d) { Record(0, s, d); }
    void FilterB(Object*, RenderTexture* s, RenderTexture* d) { Record(1, s, d); }
    void FilterC(Object*, RenderTexture* s, RenderTexture* d) { Record(2, s, d); }

    class ImageFiltersTests : public RenderTestFixture
    {
    protected:
        // The caps come first because the textures and shaders made later are created under them.
        // The mapper is filled before it goes into its manager slot, so the first blit of a test
        // can find every built-in shader.
        ImageFiltersTests()
        {
            // A full copy, taken before the first change. The caps are global, so whatever this
            // constructor or a test body alters would otherwise leak into the next test.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            // Grants each listed format every usage in the low 16 bits except the four MSAA ones,
            // so Create succeeds for colour, HDR and depth textures while multisampling stays
            // unsupported.
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatRGBA16_SFloat, kFormatD24_UNorm_S8_UInt, kFormatDepthAuto })
                caps.formatCaps[format] = 0xffffu & ~(kFormatUsageMSAA2 | kFormatUsageMSAA4 | kFormatUsageMSAA8 | kFormatUsageMSAA16);
            caps.defaultFormat = kFormatRGBA8_UNorm;
            caps.has2DArrayTextures = true;
            caps.hasRenderToDepthTexture = true;
            caps.defaultHDRFormat = kFormatRGBA16_SFloat;
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            for (int i = 0; i < kBlitMaterialCount; ++i)
            {
                // One empty string per pass: index 0 gets one pass and index 2 gets three, so a
                // blit through the material at index 2 adds three draws.
                std::vector<const char*> passes(size_t(i + 1), "");
                Shader& shader = MakeShader(passes);
                m_Mapper->AddShader(shader.GetInstanceID(), core::string(kBlitShaders[i]));
            }
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            s_Calls.clear();
        }
        // Takes things down in order of dependence. The blit materials go while the mapper is
        // still in its slot, the slot is emptied before the mapper is destroyed, and the current
        // camera and active target are reset before the textures go. The caps are restored last,
        // so all of this runs under the caps the resources were made with.
        ~ImageFiltersTests() override
        {
            for (int i = 0; i < kBlitMaterialCount; ++i)
                if (Material* material = GetBlitMaterial(i))
                    Object::DestroyObject(material);
            CleanupBlitMaterials();
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            Object::DestroyObject(m_Mapper);
            GetRenderManager().SetCurrentCamera(nullptr);
            RenderTexture::SetActive(nullptr);
            // Textures are held by instance ID and looked up again here. One that has already been
            // destroyed gives a null pointer and is skipped instead of being destroyed twice.
            for (int id : m_Textures)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            GetRenderBufferManager().Cleanup();
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            GetGraphicsCaps() = m_SavedCaps;
        }

        // Every property is set before Create. A test that needs another property in place by
        // then, such as VR usage or the eye texture mark, builds its texture by hand and adds the
        // ID to m_Textures itself.
        RenderTexture& MakeTexture(int width, int height, int format = kFormatRGBA8_UNorm, int dimension = kRTDimension2D, int depth = 1)
        {
            RenderTexture* rt = CreateObjectFromCode<RenderTexture>();
            rt->SetWidth(width);
            rt->SetHeight(height);
            rt->SetColorFormat(format);
            rt->SetDimension(dimension);
            rt->SetVolumeDepth(depth);
            // Recorded before Create, so the destructor also destroys a texture whose creation
            // failed.
            m_Textures.push_back(rt->GetInstanceID());
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // can't be used in a function that returns a reference. After a failure the caller
            // still gets the texture, not created.
            EXPECT_TRUE(rt->Create());
            return *rt;
        }

        // Counts the draws since the last ClearCalls, so a test clears the device before the blit
        // it wants to measure.
        size_t Draws() const { return m_Device.GetDraws().size(); }

        // The v of the first and second corners of the last drawn quad.
        std::pair<float, float> LastQuadV() const
        {
            const auto& draw = m_Device.GetDraws().back();
            // A vertex is 20 bytes: five floats, with the position in 0 to 2 and u and v in 3 and
            // 4. The quad starts at the stream offset plus the first vertex used. With offset 80,
            // base vertex 4 and first vertex 0, that is 80 + 4 * 20 = 160. The cast keeps the sum
            // signed, so a negative base vertex adds up correctly.
            const uint8_t* bytes = m_Device.GetBufferData(draw.streams[0].buffer) + draw.streams[0].offset
                                   + size_t(draw.ranges[0].baseVertex + int32_t(draw.ranges[0].firstVertex)) * 20;
            float corner0[5], corner1[5];
            // Copied out with memcpy because the buffer is raw bytes, and reading them through a
            // float pointer would break the aliasing rules.
            std::memcpy(corner0, bytes, sizeof(corner0));
            std::memcpy(corner1, bytes + 20, sizeof(corner1));
            return { corner0[4], corner1[4] };
        }

        // The (u, v) of the four corners of the last drawn quad.
        std::vector<float> LastQuadUVs() const
        {
            // back() needs at least one recorded draw, so callers either assert the draw count
            // first or call this straight after a blit that must draw.
            const auto& draw = m_Device.GetDraws().back();
            const uint8_t* bytes = m_Device.GetBufferData(draw.streams[0].buffer) + draw.streams[0].offset
                                   + size_t(draw.ranges[0].baseVertex + int32_t(draw.ranges[0].firstVertex)) * 20;
            std::vector<float> uvs;
            // Goes round the quad in drawing order. For an unflipped full quad the result is 0,0,
            // 0,1, 1,1, 1,0, which is why the first two corners are enough for LastQuadV to tell a
            // flip.
            for (int corner = 0; corner < 4; ++corner)
            {
                float vertex[5];
                std::memcpy(vertex, bytes + corner * 20, sizeof(vertex));
                uvs.push_back(vertex[3]);
                uvs.push_back(vertex[4]);
            }
            return uvs;
        }

        GraphicsCaps m_SavedCaps;
        ScriptMapper* m_Mapper = nullptr;
        std::vector<int> m_Textures;
        // m_One as scale and m_Zero as offset leave the source coordinates unchanged.
        // BlitWithRects takes the same pair as the two corners of a full rectangle.
        const Vector2f m_One = Vector2f(1.0f, 1.0f);
        const Vector2f m_Zero = Vector2f(0.0f, 0.0f);
    };

    TEST_F(ImageFiltersTests, FiltersFollowKindAndComponentOrderAndReplaceTheirTwin)
    {
        // The components land at index 0 to 3 in the order they are named, and the null ends the
        // list. Their types don't matter here; the test only needs distinct objects whose index on
        // the game object is known.
        GameObject& gameObject = GameObjectUtility::CreateGameObject("Effects", true, "Transform", "Camera", "Light", "MeshFilter", nullptr);
        m_MadeIDs.push_back(gameObject.GetInstanceID());
        Component* byIndex[4];
        for (int i = 0; i < 4; ++i)
            byIndex[i] = gameObject.GetComponentPtrAtIndex(i);

        struct Step
        {
            int component;
            ImageFilterCallback* callback;
            int kind;
            bool commandBuffer;
        };
        // After each step: the final list as (component, callback) and the command-buffer count.
        const Step steps[] = {
            { 3, &FilterA, kImageFilterFinal, true },      // [3A]
            { 2, &FilterA, kImageFilterFinal, false },     // nothing at or before index 2: front
            { 1, &FilterB, kImageFilterAfterScale, false }, // after every kind-1 filter
            { 3, &FilterB, kImageFilterFinal, false },     // right after 3A
            { 3, &FilterA, kImageFilterFinal, true },      // the same filter again: replaced
            { 2, &FilterC, kImageFilterOpaque, true },     // the opaque list
        };
        ImageFilters filters;
        for (const Step& step : steps)
        {
            ImageFilter filter;
            filter.component = byIndex[step.component];
            filter.callback = step.callback;
            filter.kind = step.kind;
            filter.usesCommandBuffer = step.commandBuffer;
            filters.AddImageFilter(filter);
        }
        // Before the fifth step the list is 2A, 3A, 3B, 1B. Adding 3A again takes out the old
        // entry and inserts the new one after the last filter of its kind whose index is not
        // greater, here 3B, which gives 2A, 3B, 3A, 1B. A replaced filter therefore doesn't keep
        // its old place.
        const std::vector<std::pair<Object*, ImageFilterCallback*>> expected = {
            { byIndex[2], &FilterA }, { byIndex[3], &FilterB }, { byIndex[3], &FilterA }, { byIndex[1], &FilterB } };
        // Fatal, because the loop below indexes the filter list by the expected size.
        ASSERT_EQ(expected.size(), filters.GetFinalFilters().size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(expected[i].first, filters.GetFinalFilters()[i].component);
            EXPECT_EQ(expected[i].second, filters.GetFinalFilters()[i].callback);
        }
        ASSERT_EQ(1u, filters.GetOpaqueFilters().size());
        // Three steps add a command-buffer filter, but the fifth replaces the first, so the count
        // has to drop for the old entry before it rises for the new one. The opaque filter is the
        // second one counted.
        EXPECT_EQ(2, filters.GetCommandBufferFilterCount());

        // Removal needs both the component and the callback to match: 3B sits on the same
        // component and stays, leaving 2A, 3B and 1B.
        filters.RemoveImageFilter(byIndex[3], &FilterA);
        EXPECT_EQ(1, filters.GetCommandBufferFilterCount());
        EXPECT_EQ(3u, filters.GetFinalFilters().size());
        // Remove isn't told the kind, so it has to find the filter in the opaque list as well as
        // in the final one. 2A, on the same component, is left alone.
        filters.RemoveImageFilter(byIndex[2], &FilterC);
        EXPECT_EQ(0, filters.GetCommandBufferFilterCount());
        EXPECT_FALSE(filters.HasFilters() && filters.GetOpaqueFilters().size() != 0);
    }

    TEST_F(ImageFiltersTests, TheSourceChoosesTheBuiltinMaterial)
    {
        RenderTexture& colour = MakeTexture(32, 32);
        RenderTexture& depth = MakeTexture(32, 32, kFormatDepthAuto);
        RenderTexture& array = MakeTexture(32, 32, kFormatRGBA8_UNorm, kRTDimension2DArray, 2);
        RenderTexture& target = MakeTexture(32, 32);
        // The material stores its values by the integer index of a name, so the name is resolved
        // once here and the index is used for the reads below.
        FastPropertyName sliceName;
        sliceName.Init("_ArraySliceIndex");
        const int32_t slice = sliceName.index;
        struct Case
        {
            const char* name;
            Texture* source;
            RenderTexture* destination;
            int sourceSlice, destinationSlice;
            int material;
        };
        // The 2-D source is given slice 3, which it doesn't have, next to destination slice 1.
        // Reading 3 back from the material shows that the property takes the source slice and not
        // the destination one.
        const Case cases[] = {
            { "colour", &colour, &target, 0, 0, kBlitMaterialCopy },
            { "depth", &depth, &target, 0, 0, kBlitMaterialCopyDepth },
            { "2-D into slice 1", &colour, &array, 3, 1, kBlitMaterialTex2DToTexArraySlice },
            { "array slice", &array, &target, 1, 0, kBlitMaterialTexArraySlice },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            m_Device.ClearCalls();
            Blit(GetDefaultPassContext(), c.source, c.destination, c.sourceSlice, c.destinationSlice, m_One, m_Zero, kBlitSetActiveTarget);
            EXPECT_EQ(size_t(c.material + 1), Draws());
            // The slice is checked just for the two materials in this table that deal with array
            // slices; the plain copy and the depth copy are judged by their draw count alone.
            if (c.material == kBlitMaterialTex2DToTexArraySlice || c.material == kBlitMaterialTexArraySlice)
                EXPECT_EQ(float(c.sourceSlice), GetBlitMaterial(c.material)->GetFloat(slice));
        }
        // Source = destination draws nothing.
        m_Device.ClearCalls();
        Blit(GetDefaultPassContext(), &target, &target, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
        EXPECT_EQ(0u, Draws());
    }

    TEST_F(ImageFiltersTests, PassSelectionAndItsMessage)
    {
        RenderTexture& source = MakeTexture(16, 16);
        RenderTexture& target = MakeTexture(16, 16);
        Shader& shader = MakeShader({ "", "" });
        Material& material = MakeMaterial(shader);
        material.SetName("Two");
        const struct
        {
            int pass;
            // -1 draws all passes of the shader, here two, while 0 and 1 draw that one pass.
            size_t draws;
        } cases[] = { { -1, 2 }, { 0, 1 }, { 1, 1 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.pass);
            m_Device.ClearCalls();
            BlitWithMaterial(GetDefaultPassContext(), &source, &target, 0, material, c.pass, kBlitSetActiveTarget, -1, m_One, m_Zero);
            EXPECT_EQ(c.draws, Draws());
        }
        // 3 lies beyond the last of two passes, and -2 lies below -1, the value that means all
        // passes. Both have to be refused before anything is drawn.
        for (int pass : { 3, -2 })
        {
            // A new capture for each pass number, so the count of one message belongs to this call
            // alone.
            TestLogCapture log;
            m_Device.ClearCalls();
            BlitWithMaterial(GetDefaultPassContext(), &source, &target, 0, material, pass, kBlitSetActiveTarget, -1, m_One, m_Zero);
            EXPECT_EQ(0u, Draws());
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Invalid pass number (" + std::to_string(pass) + ") for Graphics.Blit (Material \"Two\" with 2 passes)", log.Messages()[0]);
        }
    }

    TEST_F(ImageFiltersTests, AMissingShaderLogsEachCallAndDrawsNothing)
    {
        // Works because the built-in materials are looked up when a blit needs them and not in the
        // fixture's constructor. A blit made before this line could have left a usable material
        // behind.
        SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
        RenderTexture& source = MakeTexture(16, 16);
        RenderTexture& target = MakeTexture(16, 16);
        // The second round shows that a failed lookup is neither remembered as a material nor
        // silenced after its first message.
        for (int call = 0; call < 2; ++call)
        {
            TestLogCapture log;
            m_Device.ClearCalls();
            Blit(GetDefaultPassContext(), &source, &target, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
            EXPECT_EQ(0u, Draws());
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Unable to blit. Shader is not yet initialized!", log.Messages()[0]);
        }
        // Put back before the destructor runs, since that asks for every blit material while it
        // expects the mapper in its slot.
        SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
    }

    TEST_F(ImageFiltersTests, ANegativeTexelHeightFlipsV)
    {
        RenderTexture& source = MakeTexture(16, 16);
        RenderTexture& target = MakeTexture(16, 16);
        Blit(GetDefaultPassContext(), &source, &target, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
        EXPECT_EQ(std::make_pair(0.0f, 1.0f), LastQuadV());
        // Devices with top-down texture coordinates mark flipped textures by their texel height.
        GetGraphicsCaps().usesOpenGLTextureCoords = false;
        // Called after the caps have changed, so that the sign is worked out under the new
        // coordinate convention. The assertion below confirms the negative height that the second
        // blit depends on.
        source.SetFlipSign(false);
        ASSERT_LT(source.GetTexelSizeY(), 0.0f);
        Blit(GetDefaultPassContext(), &source, &target, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
        EXPECT_EQ(std::make_pair(1.0f, 0.0f), LastQuadV());
    }

    // A texture stored padded to the device size (lightmap format 6) is sampled over its image
    // alone; one scaled up to the device size fills it.
    TEST_F(ImageFiltersTests, APaddedSourceIsSampledOverItsImageAlone)
    {
        // Makes the device size of a 20 x 12 texture go up to powers of two, 32 x 16. Without the
        // difference between the two sizes, the padded and scaled cases would sample the same
        // range.
        GetGraphicsCaps().npotSupport = NPOTSupport::kRestricted;
        RenderTexture& target = MakeTexture(32, 16);
        for (int format : { 0, 6 })
        {
            SCOPED_TRACE(format);
            Texture2D& source = *CreateObjectFromCode<Texture2D>();
            m_Textures.push_back(source.GetInstanceID());
            ASSERT_TRUE(source.InitTexture(20, 12, kTexFormatRGBA8, 0, 1, 2, nullptr));
            source.SetLightmapFormat(format);
            ASSERT_EQ(32, source.GetGPUWidth());
            ASSERT_EQ(16, source.GetGPUHeight());
            m_Device.ClearCalls();
            Blit(GetDefaultPassContext(), &source, &target, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
            ASSERT_EQ(1u, Draws());
            // Padded, the image covers 20 / 32 = 0.625 of the width and 12 / 16 = 0.75 of the
            // height. Both fractions are exact in binary, so the vectors can be compared with
            // plain equality.
            const float uMax = format == 6 ? 20.0f / 32.0f : 1.0f, vMax = format == 6 ? 12.0f / 16.0f : 1.0f;
            const std::vector<float> expected = { 0.0f, 0.0f, 0.0f, vMax, uMax, vMax, uMax, 0.0f };
            EXPECT_EQ(expected, LastQuadUVs());
        }
    }

    // Side by side into a two-eye target, each eye samples the material's own textures in its
    // half; the main texture keeps the caller's scale and offset, and a mono blit leaves the
    // material's tiling alone.
    TEST_F(ImageFiltersTests, EachEyeOfASideBySideBlitSamplesTheMaterialsTexturesInItsHalf)
    {
        RenderTexture& source = MakeTexture(16, 16);
        RenderTexture& detail = MakeTexture(8, 8);
        // The same size as the two-eye target, so that the VR usage alone separates the two blits.
        RenderTexture& mono = MakeTexture(32, 16);
        RenderTexture& eyes = *CreateObjectFromCode<RenderTexture>();
        m_Textures.push_back(eyes.GetInstanceID());
        eyes.SetWidth(32);
        eyes.SetHeight(16);
        eyes.SetVRUsage(2); // both eyes in one texture
        ASSERT_TRUE(eyes.Create());
        FastPropertyName detailName, detailST, mainST;
        detailName.Init("_Detail");
        detailST.Init("_Detail_ST");
        mainST.Init("_MainTex_ST");
        // One pass, so each draw below stands for one eye.
        Material& material = MakeMaterial(MakeShader({ "" }));
        FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        material.SetTexture(mainTex.index, &source);
        material.SetTexture(detailName.index, &detail);
        // A tiling that no eye's half could produce by chance. If it turned up in an eye's sheet,
        // the blit would have failed to override it.
        material.SetTextureScaleAndOffset(detailName.index, Vector2f(2.0f, 3.0f), Vector2f(0.25f, 0.5f));
        const Vector2f scale(0.5f, 0.75f), offset(0.125f, 0.0f);

        m_Device.recordSheets = true;
        m_Device.sheetVectors.clear();
        m_Device.stereoTargets.clear();
        BlitWithMaterial(GetDefaultPassContext(), &source, &eyes, 0, material, -1, kBlitSetActiveTarget, -1, scale, offset);
        ASSERT_EQ(2u, Draws());
        // The values work as bits: 1 is the first eye, 2 the second, and 3 both. The closing 3
        // matters because later draws would otherwise stay confined to the second eye.
        EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), m_Device.stereoTargets) << "each eye's quad to its half, then both eyes again";
        ASSERT_EQ(2u, m_Device.sheetVectors.size());
        for (int eye = 0; eye < 2; ++eye)
        {
            SCOPED_TRACE(eye);
            const std::map<int32_t, Vector4f>& sheet = m_Device.sheetVectors[size_t(eye)];
            ASSERT_EQ(1u, sheet.count(detailST.index));
            // Scale in x and y, offset in z and w. For eye 1, u runs from 0 * 0.5 + 0.5 = 0.5 to 1
            // * 0.5 + 0.5 = 1, the right half; for eye 0 it runs from 0 to 0.5. The height is used
            // in full.
            EXPECT_EQ(Vector4f(0.5f, 1.0f, 0.5f * float(eye), 0.0f), sheet.at(detailST.index));
            ASSERT_EQ(1u, sheet.count(mainST.index));
            EXPECT_EQ(Vector4f(0.5f, 0.75f, 0.125f, 0.0f), sheet.at(mainST.index)) << "a source that is not a VR texture";
        }
        EXPECT_EQ(0, m_Device.GetStereoMode());

        m_Device.sheetVectors.clear();
        BlitWithMaterial(GetDefaultPassContext(), &source, &mono, 0, material, -1, kBlitSetActiveTarget, -1, scale, offset);
        ASSERT_EQ(1u, m_Device.sheetVectors.size());
        // Absence is what is checked: a mono draw must not carry an override for the detail
        // texture at all, not even one with equal values.
        EXPECT_EQ(0u, m_Device.sheetVectors[0].count(detailST.index)) << "the material's own (2, 3, 0.25, 0.5) stays";
        EXPECT_EQ(Vector4f(0.5f, 0.75f, 0.125f, 0.0f), m_Device.sheetVectors[0].at(mainST.index));
    }

    // With a VR device, eye textures decide the flip: one as destination is drawn upright, one
    // as source is turned back when marked flipped, and the copy keeps that mark.
    TEST_F(ImageFiltersTests, EyeTexturesDecideTheFlipWhenAVRDeviceIsThere)
    {
        GetGraphicsCaps().usesOpenGLTextureCoords = false;
        RenderTexture& plain = MakeTexture(16, 16);
        plain.SetFlipSign(false);
        ASSERT_LT(plain.GetTexelSizeY(), 0.0f);
        RenderTexture& eye = *CreateObjectFromCode<RenderTexture>();
        m_Textures.push_back(eye.GetInstanceID());
        eye.SetWidth(16);
        eye.SetHeight(16);
        eye.SetEyeTexture(true);
        ASSERT_TRUE(eye.Create());
        RenderTexture& copy = MakeTexture(16, 16);
        const std::pair<float, float> upright(0.0f, 1.0f), flipped(1.0f, 0.0f);

        Blit(GetDefaultPassContext(), &plain, &eye, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
        EXPECT_EQ(flipped, LastQuadV()) << "no VR device: the texel height decides";

        IVRDevice vr;
        // The device is a local object and the global holds its address, so it has to be taken out
        // again before the test returns. The checks in between are EXPECT ones, which carry on
        // after a failure and so always reach that reset.
        SetIVRDevice(&vr);
        Blit(GetDefaultPassContext(), &plain, &eye, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
        EXPECT_EQ(upright, LastQuadV()) << "into an eye texture";
        for (bool marked : { true, false })
        {
            SCOPED_TRACE(marked);
            eye.SetVerticallyFlipped(marked);
            // The copy starts with the opposite mark, so the check after the blit can't pass
            // unless the blit itself wrote it.
            copy.SetVerticallyFlipped(!marked);
            Blit(GetDefaultPassContext(), &eye, &copy, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
            EXPECT_EQ(marked ? flipped : upright, LastQuadV());
            EXPECT_EQ(marked, copy.IsVerticallyFlipped());
        }
        SetIVRDevice(nullptr);
    }

    // A stereo blit loads the 0..1 box as each eye's projection (the eye matrices saved around
    // it) and draws the device's eye textures upright where other render textures are drawn
    // flipped, the projection's flip put back after.
    TEST_F(ImageFiltersTests, AStereoBlitDrawsEachEyeUnderTheBoxAndEyeTexturesUpright)
    {
        GetGraphicsCaps().usesOpenGLTextureCoords = false;
        RenderTexture& source = MakeTexture(16, 16);
        Matrix4x4f box;
        // Has to match the projection of the blit bit for bit, near and far planes included, since
        // it is compared with memcmp below.
        box.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        for (bool eyeTexture : { false, true })
        {
            SCOPED_TRACE(eyeTexture);
            RenderTexture& eyes = *CreateObjectFromCode<RenderTexture>();
            m_Textures.push_back(eyes.GetInstanceID());
            eyes.SetWidth(32);
            eyes.SetHeight(16);
            eyes.SetVRUsage(2); // both eyes in one texture
            eyes.SetEyeTexture(eyeTexture);
            ASSERT_TRUE(eyes.Create());
            // The first round leaves a target active whose projection is inverted. Without this
            // reset the second round would start from that state, and the assertion on the next
            // line would fail.
            RenderTexture::SetActive(nullptr);
            ASSERT_FALSE(m_Device.GetBuiltinState().invertProjection);
            m_Device.draws.clear();
            m_Device.stereoPushes = m_Device.stereoPops = 0;
            Blit(GetDefaultPassContext(), &source, &eyes, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
            // A colour source uses the one-pass copy material, so two draws mean one quad for each
            // eye.
            ASSERT_EQ(2u, m_Device.draws.size());
            for (const RenderTestDevice::Draw& draw : m_Device.draws)
            {
                EXPECT_EQ(!eyeTexture, draw.invertProjection);
                // Both eye slots are checked on both draws: the box is loaded for the two eyes
                // together and not just for the one being drawn.
                for (int eye = 0; eye < 2; ++eye)
                {
                    EXPECT_EQ(0, std::memcmp(&box, &draw.stereoProjections[eye], sizeof(box))) << eye;
                    EXPECT_EQ(0, std::memcmp(&Matrix4x4f::identity, &draw.stereoViews[eye], sizeof(box))) << eye;
                }
            }
            EXPECT_EQ(!eyeTexture, m_Device.GetBuiltinState().invertProjection) << "the target's own flip, or the entry state back";
            // One save and one restore cover both quads. An extra push, or a missing pop, would
            // leave the blit's matrices in place of the camera's.
            EXPECT_EQ(1, m_Device.stereoPushes);
            EXPECT_EQ(1, m_Device.stereoPops);
            EXPECT_EQ(0, m_Device.GetStereoMode());
        }
    }

    // A quad with explicit corners into every slice (slice -1) draws instanced stereo with the
    // eye matrices saved around it and puts the mode and its keyword back; the array materials
    // take the source slice.
    TEST_F(ImageFiltersTests, AQuadIntoEverySliceDrawsInstancedStereoAndPutsItBack)
    {
        RenderTexture& source = MakeTexture(16, 16, kFormatRGBA8_UNorm, kRTDimension2DArray, 2);
        RenderTexture& target = MakeTexture(16, 16, kFormatRGBA8_UNorm, kRTDimension2DArray, 2);
        FastPropertyName sliceName;
        sliceName.Init("_ArraySliceIndex");
        m_Device.InitializeStereo(nullptr);
        for (int destinationSlice : { 1, -1 })
        {
            SCOPED_TRACE(destinationSlice);
            m_Device.stereoPushes = m_Device.stereoPops = 0;
            BlitWithRects(&source, m_Zero, m_One, &target, m_Zero, m_One, kBlitMaterialTexArraySlice, 1, destinationSlice);
            EXPECT_EQ(1.0f, GetBlitMaterial(kBlitMaterialTexArraySlice)->GetFloat(sliceName.index));
            // Slice 1 is an ordinary draw that must leave the eye matrices alone, so no push is
            // expected; -1 takes the stereo path and pushes once.
            const int pushes = destinationSlice < 0 ? 1 : 0;
            EXPECT_EQ(pushes, m_Device.stereoPushes);
            EXPECT_EQ(pushes, m_Device.stereoPops);
            EXPECT_EQ(0, m_Device.GetStereoMode());
            EXPECT_FALSE(GetDefaultPassContext().m_Keywords.IsEnabled(29));
        }
    }

    TEST_F(ImageFiltersTests, ANullSourceGrabsTheCurrentCameraPixelRect)
    {
        RenderTexture& target = MakeTexture(2048, 2048);
        Camera& camera = MakeCamera("Grab");
        // An offset viewport that covers part of the screen makes x, width and height differ from
        // those of a full-screen grab, so ignoring the camera's rectangle would be noticed.
        camera.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 0.5f));
        GetRenderManager().SetCurrentCamera(&camera);
        Blit(GetDefaultPassContext(), nullptr, &target, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
        ASSERT_EQ(1, m_Device.Count("GrabIntoRenderTexture"));
        const RectInt expected = camera.GetPixelRectRounded();
        const std::string call = m_Device.Calls().back();
        // Compared with the end of the recorded call, so the arguments before the rectangle don't
        // matter. The leading space stops a partial match: an expected x of 5 must not be
        // satisfied by 15.
        const std::string rect = " " + std::to_string(expected.x) + " " + std::to_string(expected.y) + " " + std::to_string(expected.width) + " " +
                                 std::to_string(expected.height);
        EXPECT_EQ(rect, call.substr(call.size() - rect.size())) << call;
        EXPECT_EQ(0u, Draws());
    }

    // The grab keeps the back buffer's rows: where textures run top down they are the other way
    // up from a drawn texture's, and the blit back out of the grab turns them upright.
    TEST_F(ImageFiltersTests, ABlitOutOfAGrabbedBackBufferFlipsVWhereTexturesRunTopDown)
    {
        RenderTexture& grab = MakeTexture(16, 16);
        RenderTexture& target = MakeTexture(16, 16);
        for (const bool openGLCoords : { true, false })
        {
            // Set before the grab as well as before the blit, because the orientation is settled
            // when the texture is filled and is read when it is drawn.
            GetGraphicsCaps().usesOpenGLTextureCoords = openGLCoords;
            Blit(GetDefaultPassContext(), nullptr, &grab, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
            Blit(GetDefaultPassContext(), &grab, &target, 0, 0, m_One, m_Zero, kBlitSetActiveTarget);
            EXPECT_EQ(openGLCoords ? std::make_pair(0.0f, 1.0f) : std::make_pair(1.0f, 0.0f), LastQuadV()) << openGLCoords;
        }
    }

    TEST_F(ImageFiltersTests, ChainTemporariesFollowTheLDRRuleAndGoBackToThePool)
    {
        Camera& camera = MakeCamera("Chain");
        GetRenderManager().SetCurrentCamera(&camera);
        RenderTexture& hdrSource = MakeTexture(64, 32, kFormatRGBA16_SFloat);
        RenderTexture& destination = MakeTexture(64, 32);
        // The component has to be a live object, since the chain stops once a filter's component
        // is gone. The camera serves for all of them.
        auto filter = [&camera](ImageFilterCallback* callback, bool ldr) {
            ImageFilter f;
            f.component = &camera;
            f.callback = callback;
            f.transformsToLDR = ldr;
            return f;
        };
        struct Case
        {
            const char* name;
            bool firstLDR;
            int middleFormat;
        };
        // The source is half-float and the destination 8-bit. With no LDR filter the temporary
        // keeps the source's format; once the first filter outputs LDR, its own destination is
        // already RGBA8.
        const Case cases[] = { { "HDR kept", false, kFormatRGBA16_SFloat }, { "first to LDR", true, kFormatRGBA8_UNorm } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            s_Calls.clear();
            dynamic_array<ImageFilter> list(kMemTempAlloc);
            list.push_back(filter(&FilterA, c.firstLDR));
            list.push_back(filter(&FilterB, false));
            RenderImageFilters(GetDefaultPassContext(), &hdrSource, &destination, list);
            ASSERT_EQ(2u, s_Calls.size());
            EXPECT_EQ(&hdrSource, s_Calls[0].source);
            ASSERT_NE(nullptr, s_Calls[0].destination);
            EXPECT_EQ(c.middleFormat, s_Calls[0].destinationFormat);
            // Read after the chain has ended: the temporary is back in the pool but still exists,
            // so its pointer and name remain usable until the pool is cleaned up.
            EXPECT_STREQ("ImageEffects Temp", s_Calls[0].destination->GetName());
            EXPECT_EQ(s_Calls[0].destination, s_Calls[1].source);
            EXPECT_EQ(&destination, s_Calls[1].destination);
            // Every temporary must be released by the time the call returns; one left in use could
            // not be handed out again.
            EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
        }

        // One effect in place: into a temporary, then copied back with the blit's one pass.
        s_Calls.clear();
        m_Device.ClearCalls();
        dynamic_array<ImageFilter> one(kMemTempAlloc);
        one.push_back(filter(&FilterC, false));
        RenderImageFilters(GetDefaultPassContext(), &destination, &destination, one);
        ASSERT_EQ(1u, s_Calls.size());
        EXPECT_EQ(&destination, s_Calls[0].source);
        EXPECT_NE(&destination, s_Calls[0].destination);
        // FilterC draws nothing, so this one draw is the copy from the temporary back to the
        // destination. A filter can't be given the same texture to read and write, hence the
        // detour.
        EXPECT_EQ(1u, Draws());
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());

        // An after-scale first filter with S = D and one filter runs alone, in place.
        s_Calls.clear();
        m_Device.ClearCalls();
        // Reuses the list from the block above, so the kind is the one thing that changes between
        // the two runs.
        one[0].kind = kImageFilterAfterScale;
        RenderImageFilters(GetDefaultPassContext(), &destination, &destination, one);
        ASSERT_EQ(1u, s_Calls.size());
        EXPECT_EQ(&destination, s_Calls[0].source);
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());

        // No filter: a plain copy.
        m_Device.ClearCalls();
        RenderImageFilters(GetDefaultPassContext(), &hdrSource, &destination, dynamic_array<ImageFilter>(kMemTempAlloc));
        EXPECT_EQ(1u, Draws());
    }

    // A filter that destroys the camera's game object ends the chain's calls without touching it.
    Camera* s_Doomed = nullptr;
    // Finds its victim through s_Doomed instead of its own arguments. The pointer has to be set to
    // a live camera before the chain runs, and it dangles once this function has returned.
    void DestroyingFilter(Object*, RenderTexture*, RenderTexture*)
    {
        GameObjectUtility::DestroyObjectFully(&s_Doomed->GetGameObject());
    }

    TEST_F(ImageFiltersTests, AFilterThatDestroysItsCameraStopsTheChain)
    {
        Camera& camera = MakeCamera("Doomed");
        GetRenderManager().SetCurrentCamera(&camera);
        s_Doomed = &camera;
        RenderTexture& source = MakeTexture(32, 32);
        RenderTexture& destination = MakeTexture(32, 32);
        ImageFilter first;
        first.component = &camera;
        first.callback = &DestroyingFilter;
        ImageFilter second;
        second.component = &camera;
        second.callback = &FilterA;
        // The filters are added to the camera itself, so destroying it takes away not only the
        // component of the second filter but also the owner of the list the chain was started
        // with.
        camera.AddImageFilter(first);
        camera.AddImageFilter(second);
        s_Calls.clear();
        RenderImageFilters(GetDefaultPassContext(), &source, &destination, camera.GetImageFilters().GetFinalFilters());
        // FilterA would have added an entry had it been called, so an empty log proves that the
        // chain checked the second filter's component before calling it.
        EXPECT_TRUE(s_Calls.empty());
        // Stopping early must not skip the clean-up: the temporary made for the first filter still
        // has to go back to the pool.
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
    }
}
