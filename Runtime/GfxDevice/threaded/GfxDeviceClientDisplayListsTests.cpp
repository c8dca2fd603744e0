#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/Core/TestDeadline.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace
{
    // The property-name registry before any test (the programs' value names are interned
    // as they are added).
    class PropertyNameEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { FastPropertyName::StaticInitialize(); }
    };
    ::testing::Environment* const s_PropertyNames = ::testing::AddGlobalTestEnvironment(new PropertyNameEnvironment);

    struct TestProgram : GpuProgram
    {
        TestProgram() { SetKind(0); }
    };

    struct TestStage
    {
        GpuProgram* program;
        GpuProgramParameters* parameters;
    };

    Matrix4x4f Numbered(float base)
    {
        Matrix4x4f matrix;
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = base + float(i);
        return matrix;
    }

    // The loose values of a value stream by property name: their floats.
    std::map<int32_t, std::vector<float>> LooseValues(const std::vector<uint8_t>& stream, const GpuProgramParameters& params)
    {
        std::map<int32_t, std::vector<float>> values;
        GpuValueStreamReader reader(stream.data(), stream.size());
        for (uint32_t header = reader.ReadWord(); header != kValueStreamEndOfValues && !reader.Faulted(); header = reader.ReadWord())
        {
            const GpuValueParameter& value = params.GetValues()[header & 0xFFFFu];
            const size_t bytes = size_t(header >> 16) * size_t(GpuProgramParameters::ElementSize(value));
            std::vector<float> floats(bytes / 4);
            std::memcpy(floats.data(), reader.ReadBytes(bytes), bytes);
            values[value.nameID] = floats;
        }
        return values;
    }

    // The texture ids of a value stream's texture section (a program without constant buffers).
    std::vector<int32_t> TextureIDs(const std::vector<uint8_t>& stream, const GpuProgramParameters& params)
    {
        GpuValueStreamReader reader(stream.data(), stream.size());
        for (uint32_t header = reader.ReadWord(); header != kValueStreamEndOfValues && !reader.Faulted(); header = reader.ReadWord())
            reader.ReadBytes(size_t(header >> 16) * size_t(GpuProgramParameters::ElementSize(params.GetValues()[header & 0xFFFFu])));
        std::vector<int32_t> ids;
        for (uint32_t count = reader.ReadWord(); count > 0 && !reader.Faulted(); --count)
        {
            GpuTextureBinding binding;
            std::memcpy(&binding, reader.ReadBytes(sizeof(binding)), sizeof(binding));
            ids.push_back(binding.textureID);
        }
        return ids;
    }
}

// Lists recorded over the recording device, in the client mode without a render thread and
// with one: a pass whose values come from a material's sheet (kept as recorded) and the global
// sheet (refreshed from the sheet each call passes).
struct DisplayListTests : ThreadedDeviceFixture
{
    GpuProgramParameters params;
    TestProgram program;
    TestStage stage = {&program, &params};
    ShaderPropertySheet material{kMemShader};
    ShaderPropertySheet global{kMemShader};

    void SetUp() override
    {
        GfxDeviceShaderHooks hooks = MakeGfxDeviceShaderHooks();
        hooks.stageProgram = [](const void* entry, GpuProgram*& program, GpuProgramParameters*& parameters) {
            program = static_cast<const TestStage*>(entry)->program;
            parameters = static_cast<const TestStage*>(entry)->parameters;
        };
        SetGfxDeviceShaderHooks(hooks);
        params.AddVectorParam("_Colours", 0, 4, kGpuValueFloat, 4, -1, -1, nullptr);
        params.AddMatrixParam("_Frame", 64, 0, kGpuValueFloat, 4, 4, -1, -1, nullptr);
        params.AddVectorParam("_Weight", 128, 0, kGpuValueFloat, 1, -1, -1, nullptr);
        params.AddVectorParam("_Tint", 144, 0, kGpuValueFloat, 4, -1, -1, nullptr);
        params.AddTextureParam("_Ramp", 0, 0, false, 2, nullptr);
        params.Finalize();
        const Vector4f colours[4] = {Vector4f(1, 1, 1, 1), Vector4f(2, 2, 2, 2), Vector4f(3, 3, 3, 3), Vector4f(4, 4, 4, 4)};
        global.SetArray(GetPropertyId("_Colours"), kShaderPropVector, colours, 4);
        global.SetMatrix(GetPropertyId("_Frame"), Numbered(10), 0);
        global.SetFloat(GetPropertyId("_Weight"), 0, 0.5f);
        global.SetVector(GetPropertyId("_Tint"), Vector4f(8, 8, 8, 8), 0);
        material.SetVector(GetPropertyId("_Tint"), Vector4f(5, 6, 7, 8), 0);
        global.SetTextureById(GetPropertyId("_Ramp"), 9, 2, 0);
    }

    // Tests of several modes end each mode's device with ThreadedDeviceFixture::TearDown: this
    // one also takes the hooks away.
    void TearDown() override
    {
        ThreadedDeviceFixture::TearDown();
        SetGfxDeviceShaderHooks({});
    }

    void SetPass()
    {
        const void* entries[6] = {nullptr, &stage, nullptr, nullptr, nullptr, nullptr};
        device->SetShadersMainThread(entries, &material, &global);
    }

    ThreadedDisplayList* RecordPass()
    {
        EXPECT_TRUE(Client()->BeginRecording());
        SetPass();
        device->SetRecordedDeviceValue(5);
        ThreadedDisplayList* list = nullptr;
        EXPECT_TRUE(Client()->EndRecording(&list, &global));
        return list;
    }

    // How often the device was called so far, once the worker ran everything.
    int SyncedCount(const char* operation)
    {
        device->AcquireThreadOwnership();
        const int count = recording->Count(operation);
        device->ReleaseThreadOwnership();
        return count;
    }

    // The values the device last got for the vertex stage, once the worker ran everything.
    std::map<int32_t, std::vector<float>> DeviceValues()
    {
        device->AcquireThreadOwnership();
        std::map<int32_t, std::vector<float>> values = LooseValues(recording->GetPreparedValues(1), params);
        device->ReleaseThreadOwnership();
        return values;
    }

    std::vector<int32_t> DeviceTextures()
    {
        device->AcquireThreadOwnership();
        std::vector<int32_t> ids = TextureIDs(recording->GetPreparedValues(1), params);
        device->ReleaseThreadOwnership();
        return ids;
    }
};

TEST_F(DisplayListTests, AnEmptyRecordingHoldsItsEndAlone)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        ASSERT_TRUE(Client()->BeginRecording());
        EXPECT_TRUE(device->IsRecording());
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(Client()->EndRecording(&list, nullptr));
        ASSERT_NE(nullptr, list);
        EXPECT_FALSE(device->IsRecording());
        const uint32_t end = kGfxCmd_EndRecording;
        ASSERT_EQ(4u, list->GetBytes().size());
        EXPECT_EQ(0, std::memcmp(&end, list->GetBytes().data(), 4));
        SharedObject::Release(list);
        ThreadedDeviceFixture::TearDown();
    }
}

// The global sheet's values follow the sheet a call passes: a vector array recorded with 4
// elements and holding 2 gives 2 values and 2 zero vectors, a matrix it lacks the identity, a
// float it lacks 0; the material's value stays as recorded. The pass's stages and the device
// value come back with each call.
TEST_F(DisplayListTests, ACallRefreshesTheGlobalSheetsValues)
{
    TestWatchdog watchdog("DisplayListTests: the worker never answered");
    ShaderPropertySheet called(kMemShader);
    const Vector4f two[2] = {Vector4f(20, 21, 22, 23), Vector4f(30, 31, 32, 33)};
    called.SetArray(GetPropertyId("_Colours"), kShaderPropVector, two, 2);
    called.SetVector(GetPropertyId("_Tint"), Vector4f(9, 9, 9, 9), 0);
    called.SetTextureById(GetPropertyId("_Ramp"), 12, 2, 0);
    const Matrix4x4f& identity = Matrix4x4f::identity;
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        ThreadedDisplayList* list = RecordPass();
        ASSERT_NE(nullptr, list);
        std::map<int32_t, std::vector<float>> values = DeviceValues();
        EXPECT_EQ(std::vector<float>({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}), values[GetPropertyId("_Colours")]) << "the recording ran once";
        EXPECT_EQ(0.5f, values[GetPropertyId("_Weight")].at(0));
        EXPECT_EQ(std::vector<int32_t>({9}), DeviceTextures());

        // The recording's run left its stages active: a pass without programs clears them.
        device->SetShadersMainThread(nullptr, nullptr, nullptr);
        device->SetRecordedDeviceValue(0);
        EXPECT_FALSE(device->IsShaderActive(1));
        list->Call(&called);
        EXPECT_TRUE(device->IsShaderActive(1));
        EXPECT_EQ(5, device->GetRecordedDeviceValue());
        values = DeviceValues();
        EXPECT_EQ(std::vector<float>({20, 21, 22, 23, 30, 31, 32, 33, 0, 0, 0, 0, 0, 0, 0, 0}), values[GetPropertyId("_Colours")]);
        EXPECT_EQ(std::vector<float>(identity.m_Data, identity.m_Data + 16), values[GetPropertyId("_Frame")]);
        EXPECT_EQ(0.0f, values[GetPropertyId("_Weight")].at(0));
        EXPECT_EQ(std::vector<float>({5, 6, 7, 8}), values[GetPropertyId("_Tint")]) << "the material's value is kept";
        EXPECT_EQ(std::vector<int32_t>({12}), DeviceTextures());

        list->Call(&global);
        values = DeviceValues();
        EXPECT_EQ(std::vector<int32_t>({9}), DeviceTextures());
        const Matrix4x4f frame = Numbered(10);
        EXPECT_EQ(std::vector<float>(frame.m_Data, frame.m_Data + 16), values[GetPropertyId("_Frame")]);
        list->Call(nullptr);
        EXPECT_EQ(std::vector<int32_t>({0}), DeviceTextures()) << "no sheet: the binding keeps its unit, with no texture";
        EXPECT_EQ(std::vector<float>(identity.m_Data, identity.m_Data + 16), DeviceValues()[GetPropertyId("_Frame")]);
        EXPECT_EQ(5, SyncedCount("SetShadersThreadable")) << "the recording's pass, the empty one, one a call";
        EXPECT_EQ(1, list->GetRefCount()) << "the render thread let its references go";
        SharedObject::Release(list);
        ThreadedDeviceFixture::TearDown();
    }
}

// Not serialising (mode 1, or the render thread waiting while this thread holds the device):
// the list is patched in its own bytes and replayed on this thread, before the call returns.
TEST_F(DisplayListTests, NotSerialisingPatchesInPlaceAndReplaysAtOnce)
{
    TestWatchdog watchdog("DisplayListTests: the worker never answered");
    ShaderPropertySheet called(kMemShader);
    called.SetFloat(GetPropertyId("_Weight"), 0, 0.25f);
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        ThreadedDisplayList* list = RecordPass();
        ASSERT_NE(nullptr, list);
        device->AcquireThreadOwnership();
        EXPECT_FALSE(Client()->IsSerializing());
        const int passes = recording->Count("SetShadersThreadable");
        list->Call(&called);
        EXPECT_EQ(passes + 1, recording->Count("SetShadersThreadable"));
        EXPECT_EQ(0.25f, LooseValues(recording->GetPreparedValues(1), params)[GetPropertyId("_Weight")].at(0));
        const std::vector<uint8_t> bytes(list->GetBytes().begin(), list->GetBytes().end());
        const float weight = 0.25f;
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&weight), reinterpret_cast<const uint8_t*>(&weight) + 4), bytes.end())
            << "the value lies in the list's own bytes";
        device->ReleaseThreadOwnership();
        SharedObject::Release(list);
        ThreadedDeviceFixture::TearDown();
    }
}

// An operation that cannot be replayed (an upload, a wait for the render thread) runs once, in
// order, and the list is dropped; the wait goes past the recording rather than into it.
TEST_F(DisplayListTests, ARecordingThatCannotBeReplayedRunsOnceAndIsDropped)
{
    TestWatchdog watchdog("DisplayListTests: a wait inside a recording never ended");
    const uint8_t slices[2 * 16] = {1, 2, 3};
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        for (bool wait : {false, true})
        {
            const char* operation = wait ? "FinishGPU" : "UploadTexture2DArray";
            const int before = SyncedCount(operation);
            ASSERT_TRUE(Client()->BeginRecording());
            if (wait)
                device->FinishGPU();
            else
                device->UploadTexture2DArray(5, slices, 16, 2, 2, 2, 4, 1, 0);
            ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
            EXPECT_FALSE(Client()->EndRecording(&list, nullptr));
            EXPECT_EQ(nullptr, list);
            EXPECT_EQ(before + 1, SyncedCount(operation));
            EXPECT_FALSE(device->IsRecording());
        }
        ThreadedDeviceFixture::TearDown();
    }
}

TEST_F(DisplayListTests, RecordingsDoNotNest)
{
    MakeDevice(kGfxThreadingModeNonThreaded);
    TestLogCapture log;
    ASSERT_TRUE(Client()->BeginRecording());
    EXPECT_FALSE(Client()->BeginRecording());
    ThreadedDisplayList* list = nullptr;
    EXPECT_TRUE(Client()->EndRecording(&list, nullptr));
    SharedObject::Release(list);
    EXPECT_FALSE(Client()->EndRecording(&list, nullptr));
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(std::vector<std::string>({"A display list is already being recorded: recordings do not nest", "EndRecording without a display list being recorded"}),
              log.Errors());
}

// Shut-down while a list is being recorded: the hand-over and Quit reach the render thread
// rather than the recording's buffer, the recording is given up (said once) and nothing of it
// is drawn.
TEST_F(DisplayListTests, ShutDownWhileRecordingEndsAndDropsTheRecording)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        auto scenario = [this, mode] {
            MakeDevice(mode);
            const int before = SyncedCount("DisableScissor");
            TestLogCapture log;
            ASSERT_TRUE(Client()->BeginRecording());
            device->DisableScissor();
            StopGfxDeviceWorkerThread();
            EXPECT_FALSE(device->IsRecording());
            EXPECT_EQ(before, recording->Count("DisableScissor"));
            DestroyGfxDevice();
            device = nullptr;
            EXPECT_EQ(std::vector<std::string>({"The device shuts down while a display list is being recorded: the recording is dropped"}), log.Warnings());
        };
        EXPECT_ENDS_WITHIN(30, scenario);
    }
}

// A list does not keep the buffers it draws: once one is deleted, the list's draws of it are
// dropped at every call (said once a list); its other draws and commands still run. A buffer
// deleted while the list records goes past the recording (the list cannot be replayed) and
// the one replay at its end already drops the draw.
TEST_F(DisplayListTests, DrawsOfABufferDeletedAfterTheRecordingAreDropped)
{
    TestWatchdog watchdog("DisplayListTests: the worker never answered");
    const std::string warning = "A display list draws 1 buffer(s) deleted after it was recorded: those draws are dropped";
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        GfxBufferDesc desc;
        desc.size = 64;
        GfxBuffer* doomed = device->CreateBuffer(desc);
        GfxBuffer* kept = device->CreateBuffer(desc);
        const VertexStreamSource doomedStream[1] = {{doomed, 0, 16}};
        const VertexStreamSource keptStream[1] = {{kept, 0, 16}};
        DrawBuffersRange range;
        range.vertexCount = 3;

        ASSERT_TRUE(Client()->BeginRecording());
        device->DrawBuffers(nullptr, 2, doomedStream, 1, &range, 1, nullptr);
        device->DrawBuffers(kept, 2, keptStream, 1, &range, 1, nullptr);
        device->DisableScissor();
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(Client()->EndRecording(&list, nullptr));
        EXPECT_EQ(2, SyncedCount("DrawBuffers"));

        device->DeleteBuffer(doomed);
        TestLogCapture log;
        list->Call(nullptr);
        list->Call(nullptr);
        EXPECT_EQ(2 + 2, SyncedCount("DrawBuffers")) << "only the kept buffer's draw, twice";
        EXPECT_EQ(3, SyncedCount("DisableScissor"));
        EXPECT_EQ(std::vector<std::string>({warning}), log.Warnings());
        SharedObject::Release(list);

        // Deleted while recording.
        ASSERT_TRUE(Client()->BeginRecording());
        device->DrawBuffers(nullptr, 2, keptStream, 1, &range, 1, nullptr);
        device->DeleteBuffer(kept);
        EXPECT_FALSE(Client()->EndRecording(&list, nullptr)) << "a deletion cannot be replayed";
        EXPECT_EQ(nullptr, list);
        EXPECT_EQ(4, SyncedCount("DrawBuffers"));
        EXPECT_EQ(2, SyncedCount("DeleteBuffer")) << "each deleted once";
        ThreadedDeviceFixture::TearDown();
    }
}

// A shared sheet set while recording travels by value: calls of the list take no reference
// they do not give back, so the sheet outlives any number of them.
TEST_F(DisplayListTests, ASharedSheetInARecordingIsCarriedByValue)
{
    TestWatchdog watchdog("DisplayListTests: the worker never answered");
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        ShaderPropertySheet* sheet = TRELM_NEW(ShaderPropertySheet, kMemDefault)(kMemDefault);
        sheet->SetFloat(5, 0, 2.5f);
        ASSERT_TRUE(Client()->BeginRecording());
        device->SetShaderPropertiesShared(*sheet);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(Client()->EndRecording(&list, nullptr));
        list->Call(nullptr);
        list->Call(nullptr);
        EXPECT_EQ(3, SyncedCount("SetShaderProperties"));
        EXPECT_EQ(1, sheet->GetRefCount());
        SharedObject::Release(list);
        SharedObject::Release(sheet);
        ThreadedDeviceFixture::TearDown();
    }
}
