// The batch rebuild's job chain and the geometry job, on the job system and the null device
// (its buffers live in memory the tests read back).
#include "Modules/UI/CanvasBatchJobs.h"

#include "Modules/UI/CanvasBatchData.h"
#include "Modules/UI/CanvasBatchTestFixture.h"
#include "Modules/UI/CanvasGeometryBuffers.h"
#include "Modules/UI/CanvasVertexLayout.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Color.h"

#include <cstring>
#include <vector>

using namespace CanvasBatchTest;

namespace
{
    // At file level because the colour space hook is a plain function without state. A test sets
    // it before Rebuild, and SetUp puts it back to gamma.
    ColorSpace s_ColorSpace = ColorSpace::Gamma;
    ColorSpace ActiveColorSpace() { return s_ColorSpace; }

    // A device whose buffers cannot be mapped.
    class UnmappableDevice : public NullGfxDevice
    {
    public:
        // A null address stands for a failed mapping, so the geometry job has nowhere to write.
        void* BeginBufferWrite(GfxBuffer*, size_t, size_t) override { return nullptr; }
    };

    // One vertex of the default layout (position, colour, uv0).
    struct PlainVertex
    {
        float position[3];
        uint8_t color[4];
        float uv[2];
    };
    // 12 + 4 + 8 bytes with no padding, which lets a test compare whole vertices with memcmp.
    static_assert(sizeof(PlainVertex) == 24, "the canvas vertex without extra channels");

    // Runs the real chain against a device of its own for each test.
    class CanvasBatchJobs : public CanvasBatchFixture
    {
    protected:
        void SetUp() override
        {
            // The device must be in place before a test builds anything, since
            // EnsureCanvasGeometryBuffers makes no buffers without one.
            SetGfxDevice(m_Device);
            s_ColorSpace = ColorSpace::Gamma;
            SetTextureFormatHooks({ &ActiveColorSpace });
        }
        void TearDown() override
        {
            // The order matters: the buffers are let go while their device still exists, and the
            // device is deleted last.
            UI::ClearCanvasBatchData(m_Data);
            CanvasBatchFixture::TearDown();
            SetTextureFormatHooks({});
            SetGfxDevice(nullptr);
            delete m_Device;
        }

        // The chain over the fixture's slots, waited for.
        void Rebuild(int32_t channelFlags = 0, int slotCount = -1)
        {
            // Totals cover all the slots even when slotCount is smaller, so Rebuild(0, 0) still
            // asks for full-size buffers.
            uint32_t vertices = 0, indices = 0;
            for (const CanvasRenderSlot& slot : m_Slots)
                for (int k = 0; k < slot.materialCount; ++k)
                {
                    vertices += slot.subMeshes[k].vertexCount;
                    indices += slot.subMeshes[k].indexCount;
                }
            // The fill jobs read the slots through a pointer, so the copy is a member that
            // outlives them, not a local.
            m_Contiguous.assign(m_Slots.begin(), m_Slots.end());
            UI::UIBatchRebuildSettings settings;
            settings.channelFlags = channelFlags;
            UI::ScheduleCanvasBatchBuild(m_Data, slotCount < 0 ? int(m_Contiguous.size()) : slotCount, m_Contiguous.data(), vertices, indices, settings);
            // The wait is what lets the tests read buffers and batches straight after Rebuild.
            UI::CompleteCanvasGeometryJob(m_Data);
        }

        // Fetch this again after each Rebuild, as a build may replace the buffers.
        const uint8_t* VertexBytes() const { return m_Device->GetBufferData(m_Data.geometryBuffers->GetVertexBuffer()); }
        const uint16_t* Indices() const { return reinterpret_cast<const uint16_t*>(m_Device->GetBufferData(m_Data.geometryBuffers->GetIndexBuffer())); }

        NullGfxDevice* m_Device = new NullGfxDevice();
        // The slots as the canvas keeps them: one array. Copies share the fixture's geometry
        // references, so only the fixture's slots release them.
        std::vector<CanvasRenderSlot> m_Contiguous;
    };
}

TEST(CanvasBatchJobCounts, FillJobsAndStrides)
{
    struct Case
    {
        int slots, workers, jobs;
    };
    // Each limit wins at least once: 5000 slots with 4 workers stop at 5 by slots, 100000 with 4
    // at 10 by workers, and 100000 with 20 at the cap of 16. 1025 is the first slot count that
    // needs a second job.
    const Case cases[] = { { 1000, 4, 1 }, { 5000, 4, 5 }, { 5000, 0, 1 }, { 100000, 4, 10 }, { 100000, 20, 16 }, { 1025, 1, 2 }, { 1, 8, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(c.jobs, UI::ComputeFillJobCount(c.slots, c.workers)) << c.slots << " slots, " << c.workers << " workers";

    struct Layout
    {
        int32_t flags;
        uint32_t stride, mask;
    };
    // Flags 0 is position, colour and uv0: 12 + 4 + 8 = 24 bytes. Tangents (16) add 16 bytes and
    // normals (8) add 12, so flags 25, with 8 more for the second uv set, come to 60.
    const Layout layouts[] = { { 0, 24, 0x19 }, { 16, 40, 0x1D }, { 8, 36, 0x1B }, { 1, 32, 0x39 }, { 31, 76, 0xFF }, { 25, 60, 0x3F } };
    for (const Layout& l : layouts)
    {
        EXPECT_EQ(l.stride, UI::GetCanvasVertexStride(l.flags)) << l.flags;
        EXPECT_EQ(l.mask, UI::GetCanvasVertexChannelMask(l.flags)) << l.flags;
    }
}

// Walks one batch data through the outcomes in turn, each call starting from the buffers the
// previous one left.
TEST_F(CanvasBatchJobs, BuffersAreKeptWhileLargeEnoughAndUnshared)
{
    UI::EnsureCanvasGeometryBuffers(m_Data, 0, 0, 0);
    EXPECT_EQ(nullptr, m_Data.geometryBuffers) << "nothing for zero sizes";

    UI::EnsureCanvasGeometryBuffers(m_Data, 100, 150, 0);
    UI::CanvasGeometryBuffers* first = m_Data.geometryBuffers;
    ASSERT_NE(nullptr, first);
    // 100 vertices of 24 bytes, and 150 indices of 2 bytes.
    EXPECT_EQ(2400u, first->GetVertexBytes());
    EXPECT_EQ(300u, first->GetIndexBytes());
    UI::EnsureCanvasGeometryBuffers(m_Data, 50, 150, 0);
    EXPECT_EQ(first, m_Data.geometryBuffers) << "buffers never shrink";

    // The same counts no longer fit: 100 x 40 is 4000 bytes against the 2400 on hand.
    UI::EnsureCanvasGeometryBuffers(m_Data, 100, 150, UI::kCanvasChannelTangent);
    ASSERT_NE(nullptr, m_Data.geometryBuffers);
    EXPECT_EQ(4000u, m_Data.geometryBuffers->GetVertexBytes()) << "tangents: stride 40 and new buffers";
    EXPECT_EQ(0x1Du, m_Data.vertexChannelMask);

    UI::CanvasGeometryBuffers* held = m_Data.geometryBuffers;
    held->AddRef(); // an intermediate renderer drawing last frame's batches
    // Needs just 400 and 20 bytes, so size is no reason to replace the buffers; the second
    // reference is.
    UI::EnsureCanvasGeometryBuffers(m_Data, 10, 10, UI::kCanvasChannelTangent);
    EXPECT_NE(held, m_Data.geometryBuffers) << "shared buffers are left to their other holder";
    // The batch data's reference is gone and only the test's own is left.
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(4, m_Device->GetLiveBufferCount()) << "the held pair and the new pair";
    // Released here because TearDown deletes the device the buffers came from.
    SharedObject::Release(held);
}

// Checks transform, colour and index output byte by byte for two quads that share a batch.
TEST_F(CanvasBatchJobs, TwoElementsWriteTheirExactBytes)
{
    const int32_t material = MakeMaterial();
    CanvasRenderSlot& first = AddSlot(0, 0, 1, 1, material, 3);
    first.transform.SetTranslate(Vector3f(100, 50, 0));
    // Same material and texture as the first slot, which lets both go into one sub-batch.
    CanvasRenderSlot& second = AddSlot(10, 0, 11, 1, material, 3);
    second.transform.SetTranslate(Vector3f(10, 0, 2));
    second.color = Vector4f(0.5f, 1, 1, 0.5f);
    // Alpha is 0.5 x 0.5 = 0.25, and 63.75 rounds to 64; red is 127.5 and rounds to 128.
    second.inheritedAlpha = 0.5f;
    Rebuild();

    ASSERT_EQ(1, m_Data.subBatchesInUse);
    EXPECT_EQ(8u, m_Data.subBatches[0].vertexCount);
    EXPECT_EQ(12u, m_Data.subBatches[0].indexCount);
    std::vector<PlainVertex> expected;
    const float offsets[2][3] = { { 100, 50, 0 }, { 10, 0, 2 } };
    const uint8_t colors[2][4] = { { 255, 255, 255, 255 }, { 128, 255, 255, 64 } };
    for (int e = 0; e < 2; ++e)
        for (int v = 0; v < 4; ++v)
        {
            PlainVertex vertex = {};
            // Repeats the grid of MakeGeometry, with x alternating and y rising every two
            // vertices, moved by the slot's translation.
            vertex.position[0] = float(v % 2) + offsets[e][0];
            vertex.position[1] = float(v / 2) + offsets[e][1];
            vertex.position[2] = offsets[e][2];
            std::memcpy(vertex.color, colors[e], 4);
            expected.push_back(vertex);
        }
    EXPECT_EQ(0, std::memcmp(expected.data(), VertexBytes(), expected.size() * sizeof(PlainVertex)));
    const std::vector<uint16_t> indices(Indices(), Indices() + 12);
    // The second quad has the same pattern shifted by the 4 vertices written before it.
    EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 4, 5 }), indices);
    EXPECT_EQ(1, first.geometry->GetRefCount()) << "the job let go of the geometry";
    EXPECT_EQ(1, second.geometry->GetRefCount());
    // The bounds unite the canvas boxes given to AddSlot; the translations set on the slots do not
    // enter into them.
    EXPECT_EQ(Vector3f(0, 0, 0), m_Data.boundsMin);
    EXPECT_EQ(Vector3f(11, 1, 0), m_Data.boundsMax);
}

TEST_F(CanvasBatchJobs, SecondSubBatchIndicesStartAtItsBase)
{
    const int32_t material = MakeMaterial();
    AddSlot(0, 0, 1, 1, material, 3);
    // Another texture ends the first sub-batch.
    AddSlot(10, 0, 11, 1, material, 4);
    Rebuild();
    ASSERT_EQ(2, m_Data.subBatchesInUse);
    EXPECT_EQ(4u, m_Data.subBatches[1].baseVertex);
    // 6 indices of 2 bytes come before it.
    EXPECT_EQ(12u, m_Data.subBatches[1].firstIndexByte);
    const std::vector<uint16_t> indices(Indices(), Indices() + 12);
    EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 3, 0, 1, 0, 1, 2, 3, 0, 1 }), indices) << "indices relative to the sub-batch's base vertex";
}

TEST_F(CanvasBatchJobs, ColoursAndChannels)
{
    const int32_t material = MakeMaterial();
    CanvasRenderSlot& slot = AddSlot(0, 0, 1, 1, material, 3);
    // The slot owns one reference, so the default mesh is released before another takes its place.
    SharedObject::Release(slot.geometry);
    slot.geometry = MakeGeometry(4, 6, kByteColors, 188);
    // Source colour (188, 255, 255, 188).
    uint32_t stride = 0;
    uint8_t* colors = slot.geometry->GetVertexData().GetChannelDataStrided(kShaderChannelColor, 0, stride);
    // Overwrites the first byte of each colour, red, and leaves green and blue at 255.
    for (int v = 0; v < 4; ++v)
        colors[v * stride] = 188;

    s_ColorSpace = ColorSpace::Linear;
    Rebuild();
    const PlainVertex* vertex = reinterpret_cast<const PlainVertex*>(VertexBytes());
    EXPECT_NEAR(128, vertex->color[0], 1) << "sRGB byte 188 is about 0.5 linear";
    EXPECT_EQ(188, vertex->color[3]) << "alpha is not converted";

    s_ColorSpace = ColorSpace::Gamma;
    // 60 bytes a vertex do not fit in the buffers of the first build, so the earlier vertex
    // pointer is out of date from here on.
    Rebuild(UI::kCanvasChannelNormal | UI::kCanvasChannelTangent | UI::kCanvasChannelTexCoord1);
    const uint8_t* bytes = VertexBytes();
    float normal[3], tangent[4];
    // With normals and tangents the vertex has position at 0, normal at 12, tangent at 24 and
    // colour at 40.
    std::memcpy(normal, bytes + 12, 12);
    std::memcpy(tangent, bytes + 24, 16);
    EXPECT_EQ(0.0f, normal[0]);
    EXPECT_EQ(-1.0f, normal[2]) << "absent normals face the viewer";
    EXPECT_EQ(1.0f, tangent[0]);
    EXPECT_EQ(-1.0f, tangent[3]);
    EXPECT_EQ(188, bytes[40]) << "gamma space keeps the byte";
}

TEST_F(CanvasBatchJobs, NothingToDrawSchedulesNothing)
{
    const int32_t material = MakeMaterial();
    AddSlot(0, 0, 1, 1, material, 3);
    Rebuild();
    ASSERT_EQ(1, m_Data.subBatchesInUse);
    UI::CanvasGeometryBuffers* buffers = m_Data.geometryBuffers;
    // Slot count 0 with unchanged totals: the buffers are still large enough and stay, and
    // scheduling stops before any job is made.
    Rebuild(0, 0); // a canvas group of alpha 0 above the canvas
    EXPECT_EQ(0u, m_Data.batches.size());
    EXPECT_EQ(0, m_Data.subBatchesInUse);
    EXPECT_EQ(buffers, m_Data.geometryBuffers) << "the buffers stay";
    // -1 means that no geometry job is held.
    EXPECT_EQ(-1, m_Data.geometryJob);
}

TEST_F(CanvasBatchJobs, AnUnmappableDeviceWritesNothingAndReleasesTheGeometry)
{
    // The swap comes before the first build, so no buffer of the old device is in use.
    SetGfxDevice(nullptr);
    delete m_Device;
    m_Device = new UnmappableDevice();
    SetGfxDevice(m_Device);
    const int32_t material = MakeMaterial();
    CanvasRenderSlot& slot = AddSlot(0, 0, 1, 1, material, 3);
    Rebuild();
    // Batches are made on the CPU and do not depend on the mapping.
    EXPECT_EQ(1, m_Data.subBatchesInUse) << "the batches are built";
    EXPECT_EQ(1, slot.geometry->GetRefCount());
    const uint8_t* bytes = VertexBytes();
    // 4 vertices of 24 bytes.
    for (int i = 0; i < 24 * 4; ++i)
        ASSERT_EQ(0, bytes[i]) << "byte " << i;
}

// Slot numbers start again after each frame end, which ends every job of the frame: a canvas
// clearing its batches a frame later must not end the job that took its old number since.
TEST_F(CanvasBatchJobs, AHandleFromAnEarlierFrameLeavesTheNewHolderOfItsSlotAlone)
{
    const int32_t material = MakeMaterial();
    AddSlot(0, 0, 1, 1, material, 3);
    m_Contiguous.assign(m_Slots.begin(), m_Slots.end());
    // Ends the frame first so that the numbering is at its start when the build takes its slot.
    m_Device->FinishFrameJobs(kGfxJobsSyncAlways);
    // Scheduled directly, because Rebuild would wait for the job and give up the handle this test
    // needs.
    UI::ScheduleCanvasBatchBuild(m_Data, 1, m_Contiguous.data(), 4, 6, UI::UIBatchRebuildSettings());
    ASSERT_GE(m_Data.geometryJob, 0);
    // Ends the job behind the batch data's back: m_Data keeps its slot number and the round it was
    // taken in.
    m_Device->FinishFrameJobs(kGfxJobsSyncAlways);

    GeometryJobData output;
    GeometryJobInstruction other;
    other.slot = m_Device->AllocateGeometryJobIndex();
    other.output = &output;
    ASSERT_EQ(m_Data.geometryJob, other.slot) << "the numbering started again";
    m_Device->ScheduleGeometryJobs([](void*) {}, &other, 1);
    ASSERT_TRUE(GetGeometryJobTasks().IsPending(other.slot));
    // The slot number matches but the round does not, so clearing has to forget the handle without
    // ending the job.
    UI::ClearCanvasBatchData(m_Data);
    EXPECT_TRUE(GetGeometryJobTasks().IsPending(other.slot)) << "the new job is its owner's to end";
    EXPECT_EQ(-1, m_Data.geometryJob);
    int slot = other.slot;
    // Ended before the function returns, as the job was given the address of the local output.
    m_Device->EndGeometryJob(slot);
}
