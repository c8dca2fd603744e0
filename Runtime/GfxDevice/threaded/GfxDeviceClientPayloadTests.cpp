// Commands whose arrays the caller sizes, each with twice the ring's bytes: through the render
// thread the device gets them whole, and the stream goes on in step, instead of the writer
// waiting for ever for a ring that can never hold the block.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/Core/TestDeadline.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Named: the test program is built in batches, whose anonymous namespaces meet.
namespace PayloadTestSupport
{
    // Twice the ring, so no wait for the worker ever frees enough room for the block at once. The
    // tests compare kPayload bytes of typed arrays, which needs it to be a whole multiple of their
    // element sizes.
    constexpr size_t kPayload = 2 * size_t(GfxDeviceClient::kDefaultRingSize);

    // FNV-1a, 64 bits.
    uint64_t PayloadDigest(const void* data, size_t size)
    {
        // An empty input gives this starting value, not 0, so a digest still at its initial 0
        // means the device was never called.
        uint64_t hash = 0xcbf29ce484222325ull;
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001b3ull;
        return hash;
    }

    // Fills the elements byte by byte with a pattern fixed by the seed, so a test can build the
    // same array again to compare. T must be plain data: its bytes are overwritten with no regard
    // for its fields, and the values are only copied and digested, never used as real ranges or
    // pointers.
    template<class T> std::vector<T> NumberedValues(size_t count, uint32_t seed)
    {
        std::vector<T> values(count);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(values.data());
        for (size_t i = 0; i < count * sizeof(T); ++i)
            bytes[i] = uint8_t((i * 131 + seed) >> 3);
        return values;
    }

    // What the device was handed where the recording device keeps no copy: counts and digests.
    class PayloadRecordingDevice : public RecordingGfxDevice
    {
    public:
        // Passed by address to MakeDevice in RunThreaded; the cast in Payloads() relies on the
        // recording device having been made here.
        static GfxDevice* Create() { return TRELM_NEW(PayloadRecordingDevice, kMemGfxDevice)(); }
        void DrawBuffersAfterGeometryJob(int& job, const DynamicBufferChunk*, uint32_t, const DynamicBufferChunk*, int, const DrawBuffersRange* ranges, int rangeCount,
                                         VertexDeclaration*) override
        {
            job = -1;
            afterJobRanges = rangeCount;
            // The digest is taken during the call and no pointer is kept, so the check does not
            // depend on how long the ranges stay in memory afterwards.
            afterJobDigest = PayloadDigest(ranges, size_t(rangeCount) * sizeof(DrawBuffersRange));
        }
        void UpdateComputeResources(const void* resources) override
        {
            // The parameter is untyped, so the caller must pass a ComputeResourceList; the
            // compiler cannot check it.
            const ComputeResourceList& list = *static_cast<const ComputeResourceList*>(resources);
            const size_t t = size_t(list.textureCount);
            const size_t b = size_t(list.inBufferCount);
            // Four texture arrays, then three buffer arrays. ComputeResourceArraysOfTwiceTheRing
            // builds its expected list in this same order, so the two must change together.
            resourceDigests = {PayloadDigest(list.textureBindPoints, t * 4), PayloadDigest(list.textureSamplerBindPoints, t * 4), PayloadDigest(list.textures, t * sizeof(TextureID)),
                               PayloadDigest(list.textureDimensions, t * 4), PayloadDigest(list.inBufferBindPoints, b * 4), PayloadDigest(list.inBuffers, b * sizeof(ComputeBufferID)),
                               PayloadDigest(list.inBufferCounters, b * 8)};
        }
        void SetTextures(ShaderType, int count, const void* bindings) override { Note("SetTextures", count, bindings, size_t(count) * sizeof(GpuTextureBinding)); }
        void SetSamplers(ShaderType, int count, const void* samplers) override { Note("SetSamplers", count, samplers, size_t(count) * 8); }
        void ScheduleGeometryJobs(JobFunc*, const GeometryJobInstruction* jobs, int count) override
        {
            Note("ScheduleGeometryJobs", count, jobs, size_t(count) * sizeof(GeometryJobInstruction));
        }
        void DrawBuffersIndirect(GfxBuffer*, const VertexStreamSource* streams, int count, VertexDeclaration*, int, int, uint32_t) override
        {
            Note("DrawBuffersIndirect", count, streams, size_t(count) * sizeof(VertexStreamSource));
        }
        // The length is measured here, on the device's side, so a name that lost its terminator or
        // was cut short gives a different count.
        void SetBufferName(GfxBuffer*, const char* name) override { Note("SetBufferName", int(strlen(name)), name, strlen(name)); }
        ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t, const char* name) override
        {
            Note("CreateComputeProgram", int(strlen(name)), name, strlen(name));
            return {};
        }
        void ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instances) override
        {
            Note("ResizeConstantBuffers", count, oldKeys, size_t(count) * 8);
            // Must come after Note, which replaces the whole string. The result reads: operation,
            // count, digest of the old keys, digest of the new keys, instances.
            noted += " " + std::to_string(PayloadDigest(newKeys, size_t(count) * 8)) + " " + std::to_string(instances);
        }
        using RecordingGfxDevice::UpdateConstantBuffer;
        // Declaring this overload alone would hide the base class's other UpdateConstantBuffer
        // overloads, hence the using declaration above it. The data pointer is ignored: only the
        // ids, the sizes and their order are recorded.
        void UpdateConstantBuffer(ConstantBufferID id, const void*, size_t size) override
        {
            ++updates;
            // A running value that depends on order: ids 1 and 2, each of 4 bytes, give 0 * 31 + 7
            // + 4 = 11, then 11 * 31 + 14 + 4 = 359. Swapped, they would give another number.
            updateDigest = updateDigest * 31 + uint64_t(id) * 7 + size;
        }
        // The operation, its element count and the digest of its array, as the last call gave them.
        void Note(const char* operation, int count, const void* data, size_t bytes)
        {
            // Overwrites the previous note, so a test that makes several noted calls has to sync
            // and compare after each one.
            noted = std::string(operation) + " " + std::to_string(count) + " " + std::to_string(PayloadDigest(data, bytes));
        }
        std::string noted;
        size_t updates = 0;
        uint64_t updateDigest = 0;
        int afterJobRanges = 0;
        uint64_t afterJobDigest = 0;
        std::vector<uint64_t> resourceDigests;
    };

    struct PayloadProgram : GpuProgram
    {
        PayloadProgram() { SetKind(0); }
    };

    // What an entry handed to SetShadersMainThread points to in these tests; the stageProgram hook
    // unpacks it. It owns neither object, so both must outlive the call and the sync after it.
    struct PayloadStage
    {
        GpuProgram* program;
        GpuProgramParameters* parameters;
    };

    // Carries the digest out of the applyFlatSheet hook, whose lambda captures nothing. The test
    // clears it before the call and reads it only after syncing.
    uint64_t s_AppliedFlatDigest = 0;
}
using namespace PayloadTestSupport;

struct ClientPayloadTests : ThreadedDeviceFixture
{
    // Valid only inside a scenario run by RunThreaded, which makes the device through
    // PayloadRecordingDevice::Create and destroys it afterwards.
    PayloadRecordingDevice& Payloads() { return *static_cast<PayloadRecordingDevice*>(recording); }

    void TearDown() override
    {
        ThreadedDeviceFixture::TearDown();
        // The hooks are set through a free function and not through the device, so a test's
        // replacements would otherwise stay for the next test. They are cleared last, so they
        // remain in place while the base fixture tears down.
        SetGfxDeviceShaderHooks({});
    }

    // The scenario, with a small command after it that must still arrive in order; errors the
    // errors it logs.
    template<class Scenario> void RunThreaded(Scenario scenario, const std::vector<std::string>& errors = {})
    {
        // Creating the device, running the scenario and shutting down all happen inside this
        // lambda, so the time limit below covers a hang in any of them.
        auto run = [this, &scenario, &errors] {
            MakeDevice(kGfxThreadingModeThreaded, &PayloadRecordingDevice::Create);
            // Capturing starts once the device exists, so messages from its creation are not
            // compared with the expected errors.
            TestLogCapture log;
            // A failed ASSERT inside the scenario returns from the scenario only; the trailing
            // command and the shutdown below still run.
            scenario();
            // Had the worker read more or fewer bytes than the writer wrote, it would look for
            // this command in the wrong place, and it would not turn up as the last call.
            device->DisableScissor();
            const std::vector<std::string> calls = SyncedCalls();
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ("DisableScissor", calls.back());
            // The whole list is compared, so with the default empty list any logged error fails
            // the test.
            EXPECT_EQ(errors, log.Errors());
            // The worker is stopped before the device it runs commands on is destroyed.
            StopGfxDeviceWorkerThread();
            DestroyGfxDevice();
            // Leaves no pointer to the destroyed device in the fixture; a test may also call
            // RunThreaded again, which makes a new one.
            device = nullptr;
        };
        // A writer stuck waiting for room would never return; the limit turns that into a test
        // failure.
        EXPECT_ENDS_WITHIN(60, run);
    }
};

TEST_F(ClientPayloadTests, DrawBuffersWithRangesOfTwiceTheRing)
{
    RunThreaded([this] {
        const std::vector<DrawBuffersRange> ranges = NumberedValues<DrawBuffersRange>(kPayload / sizeof(DrawBuffersRange), 1);
        // A small second array in the same command, with values unlike the ranges, shows that both
        // arrays keep their own place.
        const VertexStreamSource streams[2] = {{nullptr, 16, 24}, {nullptr, 48, 8}};
        device->DrawBuffers(nullptr, 2, streams, 2, ranges.data(), int(ranges.size()), nullptr);
        SyncedCalls();
        ASSERT_EQ(1u, recording->GetDraws().size());
        const NullGfxDevice::RecordedDraw& draw = recording->GetDraws()[0];
        // Has to be an ASSERT: the memcmp below reads kPayload bytes from both arrays and would
        // run past the end of a shorter one.
        ASSERT_EQ(ranges.size(), draw.ranges.size());
        EXPECT_EQ(0, memcmp(ranges.data(), draw.ranges.data(), kPayload));
        ASSERT_EQ(2u, draw.streams.size());
        EXPECT_EQ(48u, draw.streams[1].offset);
        EXPECT_EQ(8u, draw.streams[1].stride);
    });
}

TEST_F(ClientPayloadTests, DrawBuffersAfterGeometryJobWithRangesOfTwiceTheRing)
{
    RunThreaded([this] {
        const std::vector<DrawBuffersRange> ranges = NumberedValues<DrawBuffersRange>(kPayload / sizeof(DrawBuffersRange), 2);
        // The call takes job by reference and the recording device writes -1 to its own argument,
        // so the local is kept alive until after the sync.
        int job = 3;
        device->DrawBuffersAfterGeometryJob(job, nullptr, 16, nullptr, 2, ranges.data(), int(ranges.size()), nullptr);
        SyncedCalls();
        EXPECT_EQ(int(ranges.size()), Payloads().afterJobRanges);
        EXPECT_EQ(PayloadDigest(ranges.data(), kPayload), Payloads().afterJobDigest);
    });
}

TEST_F(ClientPayloadTests, FlatPropertySheetOfTwiceTheRing)
{
    RunThreaded([this] {
        // Starts from the regular hooks and replaces only those the scenario needs.
        GfxDeviceShaderHooks hooks = MakeGfxDeviceShaderHooks();
        // The size announced here must equal what writeFlatSheet writes and applyFlatSheet reads;
        // all three use kPayload.
        hooks.flatSheetSize = [](const ShaderPropertySheet&) { return kPayload; };
        hooks.writeFlatSheet = [](const ShaderPropertySheet&, uint8_t* flat) {
            const std::vector<uint8_t> bytes = NumberedValues<uint8_t>(kPayload, 3);
            memcpy(flat, bytes.data(), kPayload);
        };
        hooks.applyFlatSheet = [](GfxDevice&, const uint8_t* flat) { s_AppliedFlatDigest = PayloadDigest(flat, kPayload); };
        SetGfxDeviceShaderHooks(hooks);
        ShaderPropertySheet sheet(kMemDefault);
        // The value plays no part in the result: none of the three replaced hooks looks at the
        // sheet.
        sheet.SetFloat(5, 0, 2.5f);
        s_AppliedFlatDigest = 0;
        device->SetShaderProperties(sheet);
        SyncedCalls();
        const std::vector<uint8_t> bytes = NumberedValues<uint8_t>(kPayload, 3);
        EXPECT_EQ(PayloadDigest(bytes.data(), kPayload), s_AppliedFlatDigest);
    });
}

TEST_F(ClientPayloadTests, ValueStreamOfTwiceTheRing)
{
    RunThreaded([this] {
        GfxDeviceShaderHooks hooks = MakeGfxDeviceShaderHooks();
        // Reads the entry without a null check, so it counts on being called for the filled slots
        // only.
        hooks.stageProgram = [](const void* entry, GpuProgram*& program, GpuProgramParameters*& parameters) {
            program = static_cast<const PayloadStage*>(entry)->program;
            parameters = static_cast<const PayloadStage*>(entry)->parameters;
        };
        // A small stream for the vertex stage, then one of twice the ring for the fragment stage:
        // the first, read in place, survives the second's streaming.
        hooks.prepareValues = [](const GpuProgramParameters& params, const ShaderPropertySheet&, const ShaderPropertySheet&, dynamic_array<uint8_t>& stream, GfxDisplayListPatches*) {
            // The two stages are told apart by their parameters: small has a vector parameter and
            // is finalized, while unsized gets neither, reports 0 and so receives the large
            // stream.
            const bool large = params.GetValueStreamSize() == 0;
            const std::vector<uint8_t> bytes = NumberedValues<uint8_t>(large ? kPayload : 40, large ? 4 : 5);
            // The new bytes are left unset, which is fine because the memcpy fills exactly this
            // many.
            stream.resize_uninitialized(bytes.size());
            memcpy(stream.data(), bytes.data(), bytes.size());
        };
        SetGfxDeviceShaderHooks(hooks);
        GpuProgramParameters small;
        small.AddVectorParam("_Tint", 0, 0, kGpuValueFloat, 4, -1, -1, nullptr);
        small.Finalize();
        GpuProgramParameters unsized;
        PayloadProgram vertex, fragment;
        PayloadStage stages[2] = {{&vertex, &small}, {&fragment, &unsized}};
        // The position is the stage: slot 1 holds the vertex stage and slot 2 the fragment stage,
        // the same numbers GetPreparedValues takes below.
        const void* entries[6] = {nullptr, &stages[0], &stages[1], nullptr, nullptr, nullptr};
        ShaderPropertySheet sheet(kMemDefault);
        device->SetShadersMainThread(entries, &sheet, &sheet);
        SyncedCalls();
        const std::vector<uint8_t> large = NumberedValues<uint8_t>(kPayload, 4);
        const std::vector<uint8_t> vertexValues = NumberedValues<uint8_t>(40, 5);
        // Compared in full, since these 40 bytes are the ones the second stage's streaming could
        // have overwritten.
        EXPECT_EQ(vertexValues, recording->GetPreparedValues(1));
        ASSERT_EQ(kPayload, recording->GetPreparedValues(2).size());
        EXPECT_EQ(PayloadDigest(large.data(), kPayload), PayloadDigest(recording->GetPreparedValues(2).data(), kPayload));
    });
}

TEST_F(ClientPayloadTests, ComputeResourceArraysOfTwiceTheRing)
{
    RunThreaded([this] {
        // Four texture arrays of half the ring each, then small buffer arrays behind them.
        const size_t textures = kPayload / 16;
        // kPayload / 16 elements of 4 bytes make kPayload / 4 bytes, half the ring. Each array
        // would fit alone; only the four together exceed the ring. Separate seeds make arrays that
        // change places show up in the digests.
        const std::vector<int32_t> bindPoints = NumberedValues<int32_t>(textures, 6);
        const std::vector<int32_t> samplerBindPoints = NumberedValues<int32_t>(textures, 7);
        const std::vector<TextureID> ids = NumberedValues<TextureID>(textures, 8);
        const std::vector<int32_t> dimensions = NumberedValues<int32_t>(textures, 9);
        // These short arrays follow the large ones, so they arrive intact only if the reader's
        // position is still right after the streaming.
        const std::vector<int32_t> bufferBindPoints = {4, 5};
        const std::vector<ComputeBufferID> buffers = {ComputeBufferID(11), ComputeBufferID(12)};
        const std::vector<uint64_t> counters = {0x1122334455667788ull, 9};
        // The list holds pointers and counts, not copies, so the vectors above must live as long
        // as it is used.
        ComputeResourceList list;
        list.textureCount = int32_t(textures);
        list.textureBindPoints = bindPoints.data();
        list.textureSamplerBindPoints = samplerBindPoints.data();
        list.textures = ids.data();
        list.textureDimensions = dimensions.data();
        list.inBufferCount = 2;
        list.inBufferBindPoints = bufferBindPoints.data();
        list.inBuffers = buffers.data();
        list.inBufferCounters = counters.data();
        device->UpdateComputeResources(&list);
        SyncedCalls();
        const std::vector<uint64_t> expected = {PayloadDigest(bindPoints.data(), textures * 4), PayloadDigest(samplerBindPoints.data(), textures * 4),
                                                PayloadDigest(ids.data(), textures * sizeof(TextureID)), PayloadDigest(dimensions.data(), textures * 4),
                                                PayloadDigest(bufferBindPoints.data(), 8), PayloadDigest(buffers.data(), 2 * sizeof(ComputeBufferID)), PayloadDigest(counters.data(), 16)};
        EXPECT_EQ(expected, Payloads().resourceDigests);
    });
}

// The other arrays a caller sizes: texture bindings, samplers, geometry-job instructions and an
// indirect draw's streams, each of twice the ring.
TEST_F(ClientPayloadTests, OtherCallerSizedArraysOfTwiceTheRing)
{
    const std::vector<uint8_t> bytes = NumberedValues<uint8_t>(kPayload, 10);
    // Builds the text Note is expected to leave. The count is rounded down to whole elements, and
    // the digest covers only count * elementSize bytes, not a remainder at the end.
    auto noted = [&](const char* operation, size_t elementSize) {
        const size_t count = kPayload / elementSize;
        return std::string(operation) + " " + std::to_string(count) + " " + std::to_string(PayloadDigest(bytes.data(), count * elementSize));
    };
    const struct
    {
        const char* operation;
        size_t elementSize;
        // A plain function pointer, so the lambdas in the table may capture nothing and get the
        // device and the data as arguments.
        void (*call)(GfxDevice& device, const uint8_t* data, int count);
    } writers[] = {
        {"SetTextures", sizeof(GpuTextureBinding), [](GfxDevice& d, const uint8_t* data, int count) { d.SetTextures(2, count, data); }},
        {"SetSamplers", 8, [](GfxDevice& d, const uint8_t* data, int count) { d.SetSamplers(2, count, data); }},
        {"ScheduleGeometryJobs", sizeof(GeometryJobInstruction),
         [](GfxDevice& d, const uint8_t* data, int count) { d.ScheduleGeometryJobs(nullptr, reinterpret_cast<const GeometryJobInstruction*>(data), count); }},
        {"DrawBuffersIndirect", sizeof(VertexStreamSource),
         [](GfxDevice& d, const uint8_t* data, int count) { d.DrawBuffersIndirect(nullptr, reinterpret_cast<const VertexStreamSource*>(data), count, nullptr, 0, 7, 0); }},
    };
    for (const auto& writer : writers)
    {
        SCOPED_TRACE(writer.operation);
        // Every writer gets a new device, so its note starts empty and cannot be left over from
        // the writer before.
        RunThreaded([&] {
            writer.call(*device, bytes.data(), int(kPayload / writer.elementSize));
            SyncedCalls();
            EXPECT_EQ(noted(writer.operation, writer.elementSize), Payloads().noted);
        });
    }
}

// Debug names, a compute program's name, constant-buffer key arrays and submitted
// constant-buffer blocks (pointer, key and size per block), each of twice the ring.
TEST_F(ClientPayloadTests, NamesAndConstantBufferArraysOfTwiceTheRing)
{
    // No zero byte inside, so strlen gives kPayload; the terminator is one byte more.
    const std::string name(kPayload, 'n');
    const std::string namedNote = std::to_string(kPayload) + " " + std::to_string(PayloadDigest(name.data(), kPayload));
    RunThreaded([&] {
        device->SetBufferName(nullptr, name.c_str());
        SyncedCalls();
        EXPECT_EQ("SetBufferName " + namedNote, Payloads().noted);
        const uint8_t code[4] = {1, 2, 3, 4};
        ComputeProgramHandle program = device->CreateComputeProgram(code, sizeof(code), name.c_str());
        SyncedCalls();
        EXPECT_EQ("CreateComputeProgram " + namedNote, Payloads().noted);
        device->DestroyComputeProgram(program);
    });
    RunThreaded([this] {
        const size_t count = kPayload / 16;
        // One block serves as both arrays: the first count keys are the old ones, the rest the new
        // ones. Each half is count * 8 bytes, exactly one ring, and the two together are twice the
        // ring.
        const std::vector<uint64_t> keys = NumberedValues<uint64_t>(2 * count, 11);
        device->ResizeConstantBuffers(keys.data(), keys.data() + count, int(count), 3);
        SyncedCalls();
        EXPECT_EQ("ResizeConstantBuffers " + std::to_string(count) + " " + std::to_string(PayloadDigest(keys.data(), count * 8)) + " " +
                      std::to_string(PayloadDigest(keys.data() + count, count * 8)) + " 3",
                  Payloads().noted);
    });
    RunThreaded([this] {
        // 24 bytes per block are a pointer, a key and a size of 8 bytes each. The extra block
        // makes up for the rounding: with 100 bytes, 100 / 24 gives 4 blocks and only 96 bytes,
        // while 5 give 120.
        const size_t count = kPayload / 24 + 1;
        std::vector<void*> blocks(count);
        std::vector<uint64_t> keys(count);
        std::vector<size_t> sizes(count, 4);
        uint64_t expected = 0;
        for (size_t i = 0; i < count; ++i)
        {
            keys[i] = i + 1;
            // The same formula as the device's updateDigest, with key i + 1 and size 4, so a block
            // that is missing, repeated or out of order changes the result.
            expected = expected * 31 + (i + 1) * 7 + 4;
        }
        // Must come first: it fills in the block pointers that the submit then hands over. The
        // blocks' contents are left unwritten because the recording device never reads them.
        device->AllocateConstantBufferData(blocks.data(), sizes.data(), int(count));
        device->SubmitConstantBufferData(nullptr, blocks.data(), keys.data(), sizes.data(), int(count));
        SyncedCalls();
        // One submit reaches the device as one UpdateConstantBuffer call per block.
        EXPECT_EQ(count, Payloads().updates);
        EXPECT_EQ(expected, Payloads().updateDigest);
    });
}

// Beyond what one command carries the draw is refused before anything is written, naming the
// command and the size; the stream stays in step.
TEST_F(ClientPayloadTests, ADrawBeyondWhatACommandCarriesIsRefusedByName)
{
    RunThreaded(
        [this] {
            // A single range stands in for 40000000. This works only because the size is checked
            // before the array is read; a copy made first would run far past this object.
            const DrawBuffersRange range;
            // At 32 bytes a range this is 1280000000 bytes, above the limit of 1073741824, which
            // 33554432 ranges would fill exactly.
            device->DrawBuffers(nullptr, 2, nullptr, 0, &range, 40000000, nullptr);
            SyncedCalls();
            // The refused draw must not reach the device even in part; RunThreaded then checks
            // that the logged error is the only one and that the next command still arrives.
            EXPECT_TRUE(recording->GetDraws().empty());
        },
        {"DrawBuffers: 1280000000 bytes in one command, more than the 1073741824 one command carries; the command is dropped"});
}
