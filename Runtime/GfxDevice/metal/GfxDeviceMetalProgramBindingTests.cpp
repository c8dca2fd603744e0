#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Math/FloatConversion.h"

#include <cstring>
#include <vector>

namespace
{
    const char* const kBindingShaders = R"(struct VertexOut { float4 position [[position]]; };
vertex VertexOut vs_main() { VertexOut o; return o; }
)";

    void PutWord(std::vector<uint8_t>& stream, uint32_t word)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&word);
        stream.insert(stream.end(), bytes, bytes + 4);
    }
    void PutFloats(std::vector<uint8_t>& stream, std::initializer_list<float> values)
    {
        for (float value : values)
        {
            uint32_t word;
            std::memcpy(&word, &value, 4);
            PutWord(stream, word);
        }
    }

    class GfxDeviceMetalProgramBindingTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
            InitializeHalfConversionTable();
            program = TRELM_NEW(GpuProgramMetal, kMemShader)();
            ASSERT_TRUE(program->CreateFromSource(1, kBindingShaders, std::strlen(kBindingShaders), "vs_main"));
        }
        void TearDown() override
        {
            device->GetCommandState().m_Programs[1] = nullptr;
            TRELM_DELETE(program, kMemShader);
            MetalDeviceTestFixture::TearDown();
        }
        // The position a value has in its list after Finalize, by its byte offset.
        static uint32_t PositionOf(const dynamic_array<GpuValueParameter>& values, int32_t index)
        {
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i].index == index)
                    return uint32_t(i);
            ADD_FAILURE() << "no value at " << index;
            return 0;
        }
        void Bind(const GpuProgramParameters& parameters, const std::vector<uint8_t>& bytes)
        {
            dynamic_array<uint8_t> stream;
            for (uint8_t byte : bytes)
                stream.push_back(byte);
            GpuProgram* programs[6] = {nullptr, program};
            const void* blocks[6] = {nullptr, &parameters};
            const void* prepared[6] = {nullptr, &stream};
            device->SetShadersThreadable(programs, blocks, prepared);
        }

        GpuProgramMetal* program = nullptr;
    };
}

// Values reach the constant buffer in the types the shader declares.
TEST_F(GfxDeviceMetalProgramBindingTest, ValuesAreWrittenInTheirDeclaredTypes)
{
    GpuProgramParametersHolder holder;
    CreateGpuProgramParameters(holder);
    GpuProgramParameters& parameters = *holder.Get();
    parameters.AddValueParam("loose", 0, 0, kGpuValueFloat, 1, 4, -1, kGpuValueNotMatrix, -1, nullptr);
    const int buffer = parameters.AddConstantBuffer("Values", 96, 3);
    parameters.AddValueParam("flags", 0, 3, kGpuValueBool, 1, 1, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.AddValueParam("half", 16, 2, 3, 1, 1, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.AddValueParam("pair", 32, 0, kGpuValueFloat, 1, 2, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.AddValueParam("triple", 48, 0, kGpuValueFloat, 1, 3, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.AddValueParam("count", 64, 0, kGpuValueInt, 1, 1, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.Finalize();
    const dynamic_array<GpuValueParameter>& values = parameters.GetConstantBuffers()[0].values;

    std::vector<uint8_t> stream;
    PutWord(stream, 1u << 16 | 0); // the loose value: Metal has none
    PutFloats(stream, {9, 9, 9, 9});
    PutWord(stream, kValueStreamEndOfValues);
    PutWord(stream, 3u << 16 | PositionOf(values, 0));
    PutFloats(stream, {1.0f, 0.0f, -2.5f});
    PutWord(stream, 2u << 16 | PositionOf(values, 16));
    PutFloats(stream, {1.0f, 0.5f});
    PutWord(stream, 1u << 16 | PositionOf(values, 32));
    PutFloats(stream, {3, 4, 99, 99});
    PutWord(stream, 1u << 16 | PositionOf(values, 48));
    PutFloats(stream, {5, 6, 7, 8});
    PutWord(stream, 1u << 16 | PositionOf(values, 64));
    PutFloats(stream, {-7.75f});
    PutWord(stream, kValueStreamEndOfValues);
    PutWord(stream, 0);                          // textures
    PutWord(stream, kValueStreamEndOfBuffers);   // buffers
    PutWord(stream, 0);                          // samplers
    Bind(parameters, stream);

    MetalBufferBindings& bindings = device->GetBufferBindings();
    const uint64_t key = uint64_t(96) << 32 | uint32_t(parameters.GetConstantBuffers()[0].nameID);
    const int registration = bindings.FindConstantBuffer(key);
    ASSERT_EQ(0, registration);
    const uint8_t* bytes = bindings.GetConstantBufferBytes(registration);
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 1, 0}), std::vector<uint8_t>(bytes, bytes + 4)) << "three bool bytes, the fourth untouched";
    uint16_t halves[2];
    std::memcpy(halves, bytes + 16, 4);
    EXPECT_EQ(0x3C00, halves[0]);
    EXPECT_EQ(0x3800, halves[1]);
    float floats[4];
    std::memcpy(floats, bytes + 32, 16);
    EXPECT_EQ(3.0f, floats[0]);
    EXPECT_EQ(4.0f, floats[1]);
    EXPECT_EQ(0.0f, floats[2]) << "a two-column value writes two floats";
    std::memcpy(floats, bytes + 48, 16);
    EXPECT_EQ(8.0f, floats[3]) << "a three-column value writes four";
    int32_t count;
    std::memcpy(&count, bytes + 64, 4);
    EXPECT_EQ(-7, count);
    EXPECT_EQ(device->GetCommandState().m_Programs[1], program);
}

// A stream cut short, or naming a value past the list, stops where it went wrong.
TEST_F(GfxDeviceMetalProgramBindingTest, StreamsThatDoNotFitTheirProgramAreNotRead)
{
    GpuProgramParametersHolder holder;
    CreateGpuProgramParameters(holder);
    GpuProgramParameters& parameters = *holder.Get();
    const int buffer = parameters.AddConstantBuffer("Values", 16, 0);
    parameters.AddValueParam("v", 0, 0, kGpuValueFloat, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.Finalize();
    std::vector<uint8_t> past;
    PutWord(past, kValueStreamEndOfValues);
    PutWord(past, 1u << 16 | 5); // no value 5
    PutFloats(past, {1, 2, 3, 4});
    EXPECT_FALSE(device->ApplyParameterValues(kMetalProgramVertex, parameters, past.data(), past.size()));
    std::vector<uint8_t> cut;
    PutWord(cut, kValueStreamEndOfValues);
    PutWord(cut, 1u << 16 | 0);
    PutFloats(cut, {1, 2});
    EXPECT_FALSE(device->ApplyParameterValues(kMetalProgramVertex, parameters, cut.data(), cut.size()));
}
