// The instancing batcher on programs described by hand: layout and limits from the instancing
// buffers (both warnings, the variable-size bound, rounding), block compatibility, the instance
// layout, and renderer instances cut into chunks and runs on a recording device that checks
// each upload carries the packed values behind the job's fence; explicit instances in chunks,
// the default instance from the material, the two intermediate-renderer pools.

#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/InstancingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace InstancingBatcherTestsDetail
{
    // One field of the struct held by a hand-made instancing buffer. The offset counts bytes from
    // the start of one element, so it has to fit within the stride given to AddInstancingBuffer.
    struct Member
    {
        const char* name;
        int type; // 0 float, 1 int, 3 half
        int rows;
        int columns;
        int offset;
    };

    // An instancing buffer holding one struct array.
    void AddInstancingBuffer(GpuProgramParameters& params, const char* name, int arraySize, int stride, const std::vector<Member>& members)
    {
        // The declared size covers the whole array: 500 elements of 80 bytes make a buffer of
        // 40,000 bytes. The batcher later carries that size in the upper half of the buffer's key.
        const int cb = params.AddConstantBuffer(name, arraySize * stride, 0);
        // The flag has to be set by hand here. A constant buffer without it contributes nothing to
        // the batcher, as the test with only "PerDraw" shows.
        params.GetConstantBuffers()[cb].isInstancingBuffer = true;
        // The returned index ties each member to this struct. A parameter added with -1 in its
        // place counts as lying outside any struct, which the batcher handles differently.
        const int structure = params.AddStructParam(cb, "TrelmInstancing", 0, arraySize, stride, nullptr);
        for (const Member& m : members)
            params.AddValueParam(m.name, m.offset, 0, m.type, m.rows, m.columns, cb, m.rows > 1 ? kGpuValueMatrix : kGpuValueNotMatrix, structure, nullptr);
    }

    // The matrix takes bytes 0 to 63 and the colour bytes 64 to 79, so this pair goes with a
    // stride of 80 in the tests below.
    const std::vector<Member> kMatrixAndColor = { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 }, { "_Color", 0, 1, 4, 64 } };

    // Holds the batcher under test and the job queue. The queue is declared first, so it is
    // constructed before the batcher and destroyed after it.
    class InstancingBatcherTests : public ::testing::Test
    {
    protected:
        // The instancing settings are global, so a test that switched to variable-size buffers
        // would otherwise change the limits seen by the tests that run after it.
        void TearDown() override { SetInstancingSettings(InstancingSettings()); }

        void SetUpPrograms(const GpuProgramParameters* vertex, const GpuProgramParameters* fragment = nullptr)
        {
            // Two of the six entries are given; the language fills the other four with null, which
            // the batcher reads as stages without a program.
            const GpuProgramParameters* stages[kInstancingStageCount] = { vertex, fragment };
            m_Batcher.SetupFromPrograms(stages);
        }

        // Turns on variable-size buffers with a limit of 65,536 bytes for each buffer. Call it
        // before SetUpPrograms, because the batcher settles its mode and its instance limit while
        // it reads the programs.
        static void UseVariableSizes(uint32_t extraBits, uint32_t cap)
        {
            InstancingSettings settings;
            settings.bits = kInstancingSupported | kInstancingVariableSizeBuffers | extraBits;
            settings.maxBufferBytes = 65536;
            settings.maxInstancesCap = cap;
            SetInstancingSettings(settings);
        }

        CullingTestJobQueue m_Jobs{ 2 };
        InstancingBatcher m_Batcher;
    };

    // Checks which bits and limits come out for each renderer when the same capabilities are given
    // to all of them. Only the OpenGL ES 3 case ends up with an instance cap.
    TEST_F(InstancingBatcherTests, SettingsFollowTheRendererAndCapabilities)
    {
        GraphicsCaps caps;
        caps.instancingSupport = 1;
        // This is 1,048,576 bytes, well above the 65,536 expected in every case, so the test shows
        // that the buffer limit is clamped and not simply copied from the capabilities.
        caps.maxConstantBufferSize = 1 << 20;
        caps.gles.adrenoLimit = 128;
        struct Case
        {
            GfxDeviceRenderer renderer;
            uint32_t bits;
            uint32_t cap;
        } cases[] = {
            { GfxDeviceRenderer::kOpenGLES20, kInstancingSupported, 0xFFFFFFFFu },
            { GfxDeviceRenderer::kOpenGLES3x, kInstancingSupported | kInstancingVariableSizeBuffers | kInstancingRoundedSizes, 128 },
            { GfxDeviceRenderer::kMetal, kInstancingSupported | kInstancingVariableSizeBuffers | kInstancingExactSizes, 0xFFFFFFFFu },
            { GfxDeviceRenderer::kNull, kInstancingSupported, 0xFFFFFFFFu },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(int(c.renderer));
            const InstancingSettings settings = ComputeInstancingSettings(caps, c.renderer);
            EXPECT_EQ(c.bits, settings.bits);
            EXPECT_EQ(65536u, settings.maxBufferBytes);
            EXPECT_EQ(c.cap, settings.maxInstancesCap);
        }
        // Without basic support no other bit may remain, even for a renderer that had three of
        // them a moment ago.
        caps.instancingSupport = 0;
        EXPECT_EQ(0u, ComputeInstancingSettings(caps, GfxDeviceRenderer::kOpenGLES3x).bits);
    }

    // Leaves the buffer unflagged and puts the vector outside any buffer. The instance limit then
    // stays at its "no buffer" value, which is what IsUsable compares against.
    TEST_F(InstancingBatcherTests, ProgramsWithoutInstancingBuffersLeaveTheBatcherUnusable)
    {
        GpuProgramParameters params;
        params.AddConstantBuffer("PerDraw", 64, 0);
        params.AddVectorParam("_Color", 0, 0, 0, 4, -1, -1, nullptr);
        SetUpPrograms(&params);
        EXPECT_FALSE(m_Batcher.IsUsable());
        EXPECT_EQ(kInstancingNoBuffer, m_Batcher.GetMaxInstances());
        EXPECT_TRUE(m_Batcher.GetProperties().empty());
    }

    // One draw indexes the buffers of all stages with the same instance number, so the shorter
    // array decides: 500 elements in the vertex stage and 250 in the fragment stage give 250.
    TEST_F(InstancingBatcherTests, TheSmallestArrayOfAllStagesBoundsTheInstances)
    {
        GpuProgramParameters vertex, fragment;
        AddInstancingBuffer(vertex, "TrelmInstancing_PerDraw0", 500, 80, kMatrixAndColor);
        AddInstancingBuffer(fragment, "TrelmInstancing_PerDraw1", 250, 16, { { "_Tint", 0, 1, 4, 0 } });
        SetUpPrograms(&vertex, &fragment);
        EXPECT_EQ(250u, m_Batcher.GetMaxInstances());
        ASSERT_EQ(3u, m_Batcher.GetProperties().size());
        // Properties keep the order in which they were declared, with the vertex stage first:
        // matrix, colour, then the tint from the fragment stage. The index lookups below rely on
        // it.
        const InstancedProperty& matrix = m_Batcher.GetProperties()[0];
        EXPECT_EQ(kInstancedObjectToWorld, matrix.builtinIndex);
        EXPECT_EQ(16, matrix.components);
        EXPECT_EQ(kInstancedKindMatrix, matrix.GetKind());
        EXPECT_EQ(80, matrix.stride);
        const InstancedProperty& color = m_Batcher.GetProperties()[1];
        EXPECT_EQ(GetPropertyId("_Color"), color.nameId);
        EXPECT_EQ(kInstancedNotBuiltin, color.builtinIndex);
        EXPECT_EQ(64, color.offset);
        // The tint lies in the second buffer found, so its index counts buffers across stages and
        // does not restart at 0 for the fragment stage.
        EXPECT_EQ(1u, m_Batcher.GetProperties()[2].bufferIndex);
        EXPECT_EQ(1u << kInstancedObjectToWorld, m_Batcher.GetBuiltinMask());
        ASSERT_EQ(2u, m_Batcher.GetConstantBuffers().size());
        // A key packs the declared byte size into the upper 32 bits and the buffer's name id into
        // the lower 32. Resizing a buffer changes only the upper half.
        EXPECT_EQ((uint64_t(500 * 80) << 32) | uint32_t(GetPropertyId("TrelmInstancing_PerDraw0")), m_Batcher.GetConstantBuffers()[0]);
    }

    // An array declared with two elements is the form that may be resized. The limit is then the
    // smaller of 65,536 / 128 = 512 instances and the cap, so a cap of 100 wins in the second
    // case.
    TEST_F(InstancingBatcherTests, VariableSizeBuffersAreBoundByTheDeviceLimit)
    {
        GpuProgramParameters params;
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 2, 128, { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 } });
        struct Case
        {
            uint32_t cap;
            uint32_t maxInstances;
        } cases[] = { { 0xFFFFFFFFu, 512 }, { 100, 100 } };
        for (const Case& c : cases)
        {
            UseVariableSizes(0, c.cap);
            // Setting up the same programs again recomputes the limit from the current settings,
            // so nothing from the previous case carries over.
            SetUpPrograms(&params);
            EXPECT_TRUE(m_Batcher.UsesVariableSizeBuffers());
            EXPECT_EQ(c.maxInstances, m_Batcher.GetMaxInstances());
        }
        // Any other array size is not the variable-size form: the declared size holds.
        GpuProgramParameters fixed;
        AddInstancingBuffer(fixed, "TrelmInstancing_PerDraw0", 8, 128, { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 } });
        // The variable-size settings of the last case are still active here; the declared array of
        // 8 alone keeps the batcher in fixed-size mode.
        SetUpPrograms(&fixed);
        EXPECT_FALSE(m_Batcher.UsesVariableSizeBuffers());
        EXPECT_EQ(8u, m_Batcher.GetMaxInstances());
    }

    // Separates the size a buffer is given from the bytes that are filled. For 45 instances the
    // buffer is sized for 64, while only 45 x 80 = 3,600 bytes are allocated for upload.
    TEST_F(InstancingBatcherTests, RoundedChunksSizeBuffersForMoreInstancesThanTheyUpload)
    {
        UseVariableSizes(kInstancingRoundedSizes, 100);
        GpuProgramParameters params;
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 2, 80, kMatrixAndColor);
        SetUpPrograms(&params);
        // 65,536 / 80 would allow 819 instances, so the cap of 100 is what binds here.
        ASSERT_EQ(100u, m_Batcher.GetMaxInstances());
        InstancingTestDevice device;
        InstancingBatcher::ChunkBuffers chunk;
        m_Batcher.PrepareConstantBuffers(device, 45, chunk);
        ASSERT_EQ(1u, device.resizes.size());
        EXPECT_EQ(64, device.resizes[0].instances);
        // 63 x 80 + 80 = 5,120 rounded to 6,144; the upload covers 44 x 80 + 80.
        EXPECT_EQ(uint64_t(6144), device.resizes[0].to[0] >> 32);
        // The resize starts from the declared key, so the device can match it to the buffer that
        // the program was built with.
        EXPECT_EQ(m_Batcher.GetConstantBuffers()[0], device.resizes[0].from[0]);
        ASSERT_EQ(1u, device.allocations.size());
        EXPECT_EQ(size_t(45 * 80), device.allocations[0][0]);
        // No chunk is submitted here, so the blocks still belong to the test. They have to be
        // freed with the label they were allocated under.
        for (void* block : chunk.blocks)
            TRELM_FREE(kMemTempAlloc, block);
    }

    // Covers two flagged buffers that give no instanced property: one with an array outside a
    // struct, one with a struct that is not an array. Since neither supplies an instance count,
    // the batcher ends up unusable.
    TEST_F(InstancingBatcherTests, PlainArraysAndNonArrayStructsAreSkippedWithTheirWarnings)
    {
        GpuProgramParameters params;
        const int plain = params.AddConstantBuffer("TrelmInstancing_Plain", 64, 0);
        params.GetConstantBuffers()[plain].isInstancingBuffer = true;
        params.AddVectorParam("_Colors", 0, 4, 0, 4, plain, -1, nullptr);
        const int single = params.AddConstantBuffer("TrelmInstancing_Single", 16, 1);
        params.GetConstantBuffers()[single].isInstancingBuffer = true;
        // An array size of 0 marks a single struct. The tint inside it would have the same value
        // for every instance, so it cannot be indexed by instance.
        const int structure = params.AddStructParam(single, "OneValue", 0, 0, 16, nullptr);
        params.AddVectorParam("_Tint", 0, 0, 0, 4, single, structure, nullptr);
        TestLogCapture log;
        SetUpPrograms(&params);
        // The whole list is compared, so an extra warning, a missing one or a different order
        // fails the test.
        EXPECT_EQ((std::vector<std::string>{ "Instancing: CB 'TrelmInstancing_Plain' has non-struct arrays. Ignoring.",
                      "Instancing: Ignore non-array property 'OneValue' declared in CB 'TrelmInstancing_Single'." }),
            log.Messages());
        EXPECT_FALSE(m_Batcher.IsUsable());
        EXPECT_TRUE(m_Batcher.GetProperties().empty());
    }

    // A group is reported by the bit of its first member and requires that each member starts
    // where the one before it ends. Here the matrices fill bytes 0 to 127 and the three vectors
    // bytes 128 to 175.
    TEST_F(InstancingBatcherTests, BuiltinGroupsAreFoundOnlyWhenContiguous)
    {
        GpuProgramParameters grouped;
        AddInstancingBuffer(grouped, "TrelmInstancing_PerDraw0", 4, 176,
            { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 }, { "trelm_WorldToObjectArray", 0, 4, 4, 64 }, { "trelm_SHArArray", 0, 1, 4, 128 },
                { "trelm_SHAgArray", 0, 1, 4, 144 }, { "trelm_SHAbArray", 0, 1, 4, 160 } });
        SetUpPrograms(&grouped);
        EXPECT_EQ((1u << kInstancedObjectToWorld) | (1u << kInstancedSHAr), m_Batcher.GetGroupMask());
        // A gap between SHAg and SHAb breaks the SH group, the matrices stay one.
        GpuProgramParameters gap;
        AddInstancingBuffer(gap, "TrelmInstancing_PerDraw0", 4, 192,
            { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 }, { "trelm_WorldToObjectArray", 0, 4, 4, 64 }, { "trelm_SHArArray", 0, 1, 4, 128 },
                { "trelm_SHAgArray", 0, 1, 4, 144 }, { "trelm_SHAbArray", 0, 1, 4, 176 } });
        // In this layout SHAg ends at byte 160 but SHAb starts at 176. The second setup also has
        // to clear the SH bit left by the first one, or the mask would still contain it.
        SetUpPrograms(&gap);
        EXPECT_EQ(1u << kInstancedObjectToWorld, m_Batcher.GetGroupMask());
    }

    // A block may differ between renderers of one draw only in values that are stored for each
    // instance, or in values the programs do not read. A plain uniform has one value for the whole
    // draw, so it rules sharing out.
    TEST_F(InstancingBatcherTests, PropertyBlockCompatibility)
    {
        GpuProgramParameters params;
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 4, 80, kMatrixAndColor);
        params.AddVectorParam("_Plain", 0, 0, 0, 4, -1, -1, nullptr);
        SetUpPrograms(&params);
        // The lambdas capture nothing, which lets them convert to the plain function pointer in
        // this struct. A case that needs outside state would require another type here.
        struct Case
        {
            const char* name;
            void (*fill)(ShaderPropertySheet&);
            bool compatible;
        } cases[] = {
            { "empty", [](ShaderPropertySheet&) {}, true },
            { "unread float", [](ShaderPropertySheet& s) { s.SetFloat(GetPropertyId("_NeverRead"), 0, 1.0f); }, true },
            { "instanced vector", [](ShaderPropertySheet& s) { s.SetVector(GetPropertyId("_Color"), Vector4f(1, 0, 0, 1), 0); }, true },
            { "instanced name as a float", [](ShaderPropertySheet& s) { s.SetFloat(GetPropertyId("_Color"), 0, 1.0f); }, false },
            { "plain uniform", [](ShaderPropertySheet& s) { s.SetVector(GetPropertyId("_Plain"), Vector4f(1, 0, 0, 1), 0); }, false },
            { "array", [](ShaderPropertySheet& s) { const float v[3] = { 1, 2, 3 }; s.SetArray(GetPropertyId("_NeverRead"), kShaderPropFloat, v, 3); }, false },
            { "texture", [](ShaderPropertySheet& s) { s.SetTextureById(GetPropertyId("_MainTex"), 5, 2, 0); }, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Each case starts from a fresh sheet, so an entry that makes one block incompatible
            // cannot affect the next case.
            ShaderPropertySheet block(kMemTempAlloc);
            c.fill(block);
            EXPECT_EQ(c.compatible, m_Batcher.IsPropertyBlockCompatible(&block));
        }
    }

    // The first record of an instance is its own; SH data adds 7, occlusion 1 and lightmaps 2.
    // With all three that is 1 + 7 + 1 + 2 = 11 records, with occlusion at slot 8 and lightmaps at
    // slot 9. A slot of 0 means that the data is absent.
    TEST_F(InstancingBatcherTests, LightRecordsFollowTheBuiltinsPresent)
    {
        struct Case
        {
            std::vector<Member> members;
            uint32_t recordsPerInstance, occlusionSlot, lightmapSlot;
        } cases[] = {
            { { { "_Color", 0, 1, 4, 0 } }, 1, 0, 0 },
            { { { "trelm_SHCArray", 0, 1, 4, 0 } }, 8, 0, 0 },
            { { { "trelm_SHArArray", 0, 1, 4, 0 }, { "trelm_ProbesOcclusionArray", 0, 1, 4, 16 }, { "trelm_LightmapSTArray", 0, 1, 4, 32 } }, 11, 8, 9 },
            { { { "trelm_DynamicLightmapSTArray", 0, 1, 4, 0 } }, 3, 0, 1 },
        };
        for (const Case& c : cases)
        {
            GpuProgramParameters params;
            AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 4, 48, c.members);
            SetUpPrograms(&params);
            InstanceLayout layout;
            // The division drops an incomplete instance at the end: 100 records at 11 each make 9
            // instances and leave one record over.
            EXPECT_EQ(100u / c.recordsPerInstance, m_Batcher.ComputeInstanceLayout(100, &layout));
            EXPECT_EQ(c.recordsPerInstance, layout.recordsPerInstance);
            EXPECT_EQ(c.occlusionSlot, layout.occlusionSlot);
            EXPECT_EQ(c.lightmapSlot, layout.lightmapSlot);
        }
    }

    // ---------------------------------------------------------------- renderer instances

    bool PrepareTestDraw(const RenderNodeQueue&, uint32_t, uint32_t, uint32_t subMesh, MeshDrawBuffers&, DrawBuffersRange& range)
    {
        // Makes the sub-mesh visible in the recorded range: sub-mesh 0 gives 6 indices and
        // sub-mesh 1 gives 12, so the tests can tell which one a draw was prepared for.
        range.indexCount = 6 * (subMesh + 1);
        return true;
    }

    TEST_F(InstancingBatcherTests, RendererInstancesDrawInChunksAndRuns)
    {
        GpuProgramParameters params;
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 250, 64, { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 } });
        SetUpPrograms(&params);
        ASSERT_EQ(250u, m_Batcher.GetMaxInstances());

        const uint32_t kInstances = 1000;
        RenderNodeQueue queue(kMemTempJobAlloc);
        queue.GetNodes().resize_uninitialized(kInstances);
        // The resize leaves the nodes' memory unset. Zeroing it also gives all nodes the same mesh
        // id, so only the sub-mesh can split a run in this test.
        std::memset(queue.GetNodes().data(), 0, sizeof(RenderNode) * kInstances);
        queue.SetNodeCount(kInstances);
        std::vector<InstanceRecord> records(kInstances);
        for (uint32_t i = 0; i < kInstances; ++i)
        {
            RenderNode& node = queue.GetNode(i);
            node.worldMatrix.SetTranslate(Vector3f(float(i), 0, 0));
            // The first value of a record is the node index and the second its sub-mesh. No light
            // built-ins are declared, so one record makes one instance.
            records[i] = { { i, i < 300 ? 0u : 1u, 0, 0 } };
        }
        InstancingTestDevice device;
        m_Batcher.RenderInstances(device, queue, records.data(), kInstances, 1, PrepareTestDraw);
        // Completes the work that was attached to the queue before the results are read and before
        // the queue and its nodes go out of scope.
        queue.SyncDependencies();

        // Chunks at 0, 250, 500, 750; the sub-mesh change at 300 splits the second chunk.
        struct Draw
        {
            // The base counts from the start of the chunk, not of the whole list: the run that
            // starts at instance 300 has base 300 - 250 = 50.
            uint32_t count, base, indexCount;
        } expected[] = { { 250, 0, 6 }, { 50, 0, 6 }, { 200, 50, 12 }, { 250, 0, 12 }, { 250, 0, 12 } };
        ASSERT_EQ(5u, device.ranges.size());
        for (size_t i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(expected[i].count, device.ranges[i].instanceCount);
            EXPECT_EQ(expected[i].base, device.ranges[i].baseInstance);
            EXPECT_EQ(expected[i].indexCount, device.ranges[i].indexCount);
            // For renderer instances the base reaches the shader as a float half a unit above the
            // whole number, so base 50 is sent as 50.5.
            EXPECT_EQ(float(expected[i].base) + 0.5f, device.baseInstanceIDs[i]);
        }
        // Five draws need only four uploads, because both runs of the second chunk read from the
        // same packed buffer.
        ASSERT_EQ(4u, device.uploads.size());
        for (size_t chunk = 0; chunk < 4; ++chunk)
        {
            SCOPED_TRACE(chunk);
            const InstancingTestDevice::Upload& upload = device.uploads[chunk];
            EXPECT_TRUE(upload.hadFence);
            EXPECT_EQ(m_Batcher.GetConstantBuffers()[0], upload.keys[0]);
            ASSERT_EQ(size_t(250 * 64), upload.blocks[0].size());
            // Each instance's matrix moves it by its own index.
            for (size_t k = 0; k < 250; k += 83)
            {
                // Steps of 83 visit instances 0, 83, 166 and 249, so the first and the last one of
                // the chunk are both checked.
                float translation;
                // Element 12 of the 16 floats holds the x translation, which puts it 48 bytes into
                // the instance's 64-byte matrix.
                std::memcpy(&translation, upload.blocks[0].data() + k * 64 + 12 * 4, 4);
                EXPECT_EQ(float(chunk * 250 + k), translation);
            }
        }
    }

    // Nodes of two meshes in one chunk: the mesh change starts a run set up from its own node.
    TEST_F(InstancingBatcherTests, AMeshChangeStartsARunOfItsOwn)
    {
        GpuProgramParameters params;
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 250, 64, { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 } });
        SetUpPrograms(&params);
        const uint32_t kInstances = 10;
        RenderNodeQueue queue(kMemTempJobAlloc);
        queue.GetNodes().resize_uninitialized(kInstances);
        std::memset(queue.GetNodes().data(), 0, sizeof(RenderNode) * kInstances);
        queue.SetNodeCount(kInstances);
        std::vector<InstanceRecord> records(kInstances);
        for (uint32_t i = 0; i < kInstances; ++i)
        {
            // Nodes 0 to 3 share one mesh id and nodes 4 to 9 another. Their sub-mesh is the same,
            // so the mesh id alone causes the split.
            queue.GetNode(i).assetID = i < 4 ? 7 : 9;
            records[i] = { { i, 0, 0, 0 } };
        }
        // The callback has to be a plain function pointer and so cannot capture a local. A static
        // can be used without capture, but it outlives the test and must be cleared in case the
        // test is repeated.
        static std::vector<uint32_t> s_Prepared;
        s_Prepared.clear();
        InstancingTestDevice device;
        m_Batcher.RenderInstances(device, queue, records.data(), kInstances, 1,
            [](const RenderNodeQueue&, uint32_t node, uint32_t, uint32_t, MeshDrawBuffers&, DrawBuffersRange&) {
                s_Prepared.push_back(node);
                return true;
            });
        queue.SyncDependencies();
        // Setup runs once for each run and gets the run's first node, not once for each instance.
        EXPECT_EQ((std::vector<uint32_t>{ 0, 4 }), s_Prepared);
        ASSERT_EQ(2u, device.ranges.size());
        EXPECT_EQ(4u, device.ranges[0].instanceCount);
        EXPECT_EQ(6u, device.ranges[1].instanceCount);
        EXPECT_EQ(4u, device.ranges[1].baseInstance);
        EXPECT_EQ(1u, device.uploads.size()) << "one chunk's buffers serve both runs";
    }

    // A variable-size buffer must return to its declared key after the draws, because the next
    // chunk is again resized from that key. The two recorded resizes are the way there and the way
    // back.
    TEST_F(InstancingBatcherTests, VariableSizeDrawsRestoreTheDeclaredSizes)
    {
        UseVariableSizes(kInstancingRoundedSizes, 0xFFFFFFFFu);
        GpuProgramParameters params;
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 2, 64, { { "trelm_ObjectToWorldArray", 0, 4, 4, 0 } });
        SetUpPrograms(&params);
        // 65,536 / 64 = 1,024; the cap is the largest 32-bit value and does not bind.
        ASSERT_EQ(1024u, m_Batcher.GetMaxInstances());
        RenderNodeQueue queue(kMemTempJobAlloc);
        queue.GetNodes().resize_uninitialized(3);
        std::memset(queue.GetNodes().data(), 0, sizeof(RenderNode) * 3);
        queue.SetNodeCount(3);
        const InstanceRecord records[3] = { { { 0, 0, 0, 0 } }, { { 1, 0, 0, 0 } }, { { 2, 0, 0, 0 } } };
        InstancingTestDevice device;
        m_Batcher.RenderInstances(device, queue, records, 3, 1, PrepareTestDraw);
        queue.SyncDependencies();
        ASSERT_EQ(2u, device.resizes.size());
        // Three instances are rounded up to 32, and 32 x 64 is exactly 2,048 bytes. The upload
        // stays at 3 x 64 = 192 bytes.
        EXPECT_EQ(32, device.resizes[0].instances);
        EXPECT_EQ(uint64_t(2048), device.resizes[0].to[0] >> 32);
        EXPECT_EQ(device.resizes[0].to, device.resizes[1].from);
        EXPECT_EQ(m_Batcher.GetConstantBuffers()[0], device.resizes[1].to[0]);
        // The resize back to the declared size passes 0 instances, which tells it apart from one
        // that prepares a chunk.
        EXPECT_EQ(0, device.resizes[1].instances);
        EXPECT_EQ(size_t(3 * 64), device.uploads[0].blocks[0].size());
    }

    // ---------------------------------------------------------------- explicit instances

    TEST_F(InstancingBatcherTests, ExplicitInstancesDrawInChunksFromTheBlockArrays)
    {
        GpuProgramParameters params;
        // The array has two elements, but variable sizes are off in the default settings, so 2 is
        // a hard limit here and forces several chunks.
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 2, 80, kMatrixAndColor);
        params.AddVectorParam("_Plain", 0, 0, 0, 4, -1, -1, nullptr);
        SetUpPrograms(&params);
        ASSERT_EQ(2u, m_Batcher.GetMaxInstances());

        InstancingTestDevice device;
        // The device has to be in place before the mesh is made and uploaded. It is a local
        // object, so the global pointer is reset at the end, after the mesh has been destroyed.
        SetGfxDevice(&device);
        Mesh& mesh = *CreateObjectFromCode<Mesh>();
        const Vector3f vertices[3] = { Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
        ASSERT_TRUE(mesh.SetVertices(vertices, 3));
        const uint16_t indices[3] = { 0, 1, 2 };
        ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        mesh.UploadMeshData(false);
        MeshRenderingData data;
        MeshRenderingData::Init(data, mesh, nullptr);

        ShaderPropertySheet* block = TRELM_NEW(ShaderPropertySheet, kMemTempAlloc)(kMemTempAlloc);
        Matrix4x4f matrices[5];
        Vector4f colors[5];
        for (int i = 0; i < 5; ++i)
        {
            matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
            colors[i] = Vector4f(float(i), 0, 0, 1);
        }
        // No visible list is passed to the draw, so the five elements of this array set the number
        // of instances.
        block->SetArray(GetPropertyId("trelm_ObjectToWorldArray"), kShaderPropMatrix, matrices, 5);
        block->SetArray(GetPropertyId("_Color"), kShaderPropVector, colors, 5);
        block->SetVector(GetPropertyId("_Plain"), Vector4f(7, 7, 7, 7), 0);

        dynamic_array<JobFence> fences(kMemTempAlloc);
        m_Batcher.DrawMeshInstanced(device, fences, block, InstancedLightData(), data, 1, 0, nullptr, -1);
        // The packing jobs hold references to the block, so its reference count can be checked
        // only after every fence has completed.
        for (JobFence& fence : fences)
            SyncFence(fence);

        // Five instances in chunks of two; the second chunk packs elements 2 and 3.
        ASSERT_EQ(3u, device.ranges.size());
        EXPECT_EQ(2u, device.ranges[0].instanceCount);
        EXPECT_EQ(1u, device.ranges[2].instanceCount);
        ASSERT_EQ(3u, device.uploads.size());
        const std::vector<uint8_t>& second = device.uploads[1].blocks[0];
        ASSERT_EQ(size_t(2 * 80), second.size());
        float value;
        // Skipping 80 bytes reaches the second instance of the chunk, which is element 2 + 1 = 3.
        // Its x translation lies at 48 and its colour at 64 within the element.
        std::memcpy(&value, second.data() + 80 + 12 * 4, 4);
        EXPECT_EQ(3.0f, value);
        std::memcpy(&value, second.data() + 80 + 64, 4);
        EXPECT_EQ(3.0f, value);
        // The draw's own sheet: the base instance 0 once for all chunks.
        EXPECT_EQ((std::vector<float>{ 0.0f }), device.baseInstanceIDs);
        // Every hold the draw and its jobs took on the block is given back.
        EXPECT_EQ(1, block->GetRefCount());

        SharedObject::Release(block);
        MeshRenderingData::Release(data);
        Object::DestroyObject(&mesh);
        SetGfxDevice(nullptr);
    }

    // The same program serves both halves: with default settings the call returns false and
    // uploads nothing, and with variable sizes on it fills the buffers for the full 100 instances.
    TEST_F(InstancingBatcherTests, TheDefaultInstanceTakesTheMaterialValuesOnlyInVariableSizeMode)
    {
        GpuProgramParameters params;
        AddInstancingBuffer(params, "TrelmInstancing_PerDraw0", 2, 80, kMatrixAndColor);
        InstancingTestDevice device;
        SetUpPrograms(&params);
        EXPECT_FALSE(m_Batcher.PrepareDefaultInstance(device));
        EXPECT_TRUE(device.uploads.empty());

        UseVariableSizes(kInstancingRoundedSizes, 100);
        // The new settings take effect only through this second setup; the batcher was still in
        // fixed-size mode from the first one.
        SetUpPrograms(&params);
        SharedMaterialData* material = TRELM_NEW(SharedMaterialData, kMemTempAlloc)(kMemTempAlloc);
        material->m_Properties.SetVector(GetPropertyId("_Color"), Vector4f(0.5f, 0.25f, 1, 1), 0);
        m_Batcher.SetSharedMaterialData(material);
        ASSERT_TRUE(m_Batcher.PrepareDefaultInstance(device));
        ASSERT_EQ(1u, device.uploads.size());
        // The block covers all 100 instances, 8,000 bytes, although only instance 0 is given the
        // material's values.
        EXPECT_EQ(size_t(99 * 80 + 80), device.uploads[0].blocks[0].size());
        float color[4];
        // Offset 64 is the colour of instance 0, since the matrix fills the 64 bytes before it.
        std::memcpy(color, device.uploads[0].blocks[0].data() + 64, 16);
        EXPECT_EQ(0.5f, color[0]);
        EXPECT_EQ(0.25f, color[1]);
        // Sized for the chunk, then back to the declared size.
        ASSERT_EQ(2u, device.resizes.size());
        EXPECT_EQ(m_Batcher.GetConstantBuffers()[0], device.resizes[1].to[0]);
        // The batcher holds its own reference to the material. Passing null gives it back, so the
        // count returns to the test's single reference before the final release.
        m_Batcher.SetSharedMaterialData(nullptr);
        EXPECT_EQ(1, material->GetRefCount());
        SharedObject::Release(material);
    }

    // Nothing in the test creates the pools; it relies on start-up having run. They must be two
    // separate objects, so that elements of one kind do not use up the other's storage.
    TEST_F(InstancingBatcherTests, StartUpMakesTheTwoIntermediateRendererPools)
    {
        for (MemoryPool* pool : { GetInstancedMeshIntermediateRendererPool(), GetIndirectMeshIntermediateRendererPool() })
        {
            ASSERT_NE(nullptr, pool);
            EXPECT_EQ(kInstancedIntermediateRendererSize, pool->GetElementSize());
        }
        EXPECT_NE(GetInstancedMeshIntermediateRendererPool(), GetIndirectMeshIntermediateRendererPool());
    }
}
