/*
 * Feeds hand-built value streams to a Metal device and checks the bytes that reach its constant
 * buffers, or that a malformed stream is refused. Each test describes a parameter block, finalizes
 * it and puts a stream together word by word in the order ApplyParameterValues reads it. The
 * stream is then bound with a vertex program through SetShadersThreadable, or given to the parser
 * directly. The fixture owns that program, while the device keeps a bare pointer to it and to the
 * parameter block, so both must outlive their use by the device.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
    // The shader declares no buffers of its own; the layout under test comes from the parameter
    // blocks the tests fill in by hand.
    const char* const kBindingShaders = R"(struct VertexOut { float4 position [[position]]; };
vertex VertexOut vs_main() { VertexOut o; return o; }
)";

    // Appends the word in the machine's own byte order, which is how the binding code copies
    // stream words out again.
    void PutWord(std::vector<uint8_t>& stream, uint32_t word)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&word);
        stream.insert(stream.end(), bytes, bytes + 4);
    }
    // Stream values are float bit patterns whatever type the shader declares, so 1.0f goes in as
    // 0x3F800000 even for a bool or an integer.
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
            // Values of the half type go through FloatToHalf during a bind, so its table is set up
            // before a test binds anything.
            InitializeHalfConversionTable();
            program = TRELM_NEW(GpuProgramMetal, kMemShader)();
            ASSERT_TRUE(program->CreateFromSource(1, kBindingShaders, std::strlen(kBindingShaders), "vs_main"));
        }
        void TearDown() override
        {
            // The device still exists here and would be left with a dangling pointer once the
            // program is deleted, so the pointer is cleared first and the base fixture is torn
            // down last.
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
            // The failure is recorded without ending the test, so a position still has to be
            // returned.
            ADD_FAILURE() << "no value at " << index;
            return 0;
        }
        // Binds the vertex stage alone: entry 1 of each array is set and the null entry 2 leaves
        // the fragment stage empty. The stream is local and gone on return, so its values must be
        // consumed during the call, whereas the parameter block is still pointed to afterwards.
        void Bind(const GpuProgramParameters& parameters, const std::vector<uint8_t>& bytes)
        {
            // SetShadersThreadable casts the untyped prepared pointer to a dynamic_array of bytes,
            // so a std::vector cannot be passed in its place.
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
    // Buffer -1 puts the value in the block's loose list, whose section comes first in the stream.
    parameters.AddValueParam("loose", 0, 0, kGpuValueFloat, 1, 4, -1, kGpuValueNotMatrix, -1, nullptr);
    const int buffer = parameters.AddConstantBuffer("Values", 96, 3);
    parameters.AddValueParam("flags", 0, 3, kGpuValueBool, 1, 1, buffer, kGpuValueNotMatrix, -1, nullptr);
    // Type 3 is the half float. Two one-column elements take 4 bytes, 16 to 19.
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
    // The high half holds the element count, the low half the position in the finalized list,
    // which is looked up by byte offset and not assumed to follow the order of adding.
    PutWord(stream, 3u << 16 | PositionOf(values, 0));
    // One-column elements take a single float each in the stream. The third is neither 0 nor 1,
    // and as a bool it has to come out as 1.
    PutFloats(stream, {1.0f, 0.0f, -2.5f});
    PutWord(stream, 2u << 16 | PositionOf(values, 16));
    PutFloats(stream, {1.0f, 0.5f});
    PutWord(stream, 1u << 16 | PositionOf(values, 32));
    // A two-column element still takes four floats in the stream. The two 99s are padding that
    // must not reach the buffer.
    PutFloats(stream, {3, 4, 99, 99});
    PutWord(stream, 1u << 16 | PositionOf(values, 48));
    PutFloats(stream, {5, 6, 7, 8});
    PutWord(stream, 1u << 16 | PositionOf(values, 64));
    PutFloats(stream, {-7.75f});
    // Ends the section of the block's single constant buffer; a second buffer would need a section
    // of its own before the textures.
    PutWord(stream, kValueStreamEndOfValues);
    PutWord(stream, 0);                          // textures
    PutWord(stream, kValueStreamEndOfBuffers);   // buffers
    PutWord(stream, 0);                          // samplers
    Bind(parameters, stream);

    MetalBufferBindings& bindings = device->GetBufferBindings();
    // Built the way the binding code builds it, with the buffer's size of 96 in the high half and
    // its name id in the low half.
    const uint64_t key = uint64_t(96) << 32 | uint32_t(parameters.GetConstantBuffers()[0].nameID);
    const int registration = bindings.FindConstantBuffer(key);
    ASSERT_EQ(0, registration);
    const uint8_t* bytes = bindings.GetConstantBufferBytes(registration);
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 1, 0}), std::vector<uint8_t>(bytes, bytes + 4)) << "three bool bytes, the fourth untouched";
    uint16_t halves[2];
    std::memcpy(halves, bytes + 16, 4);
    // As a half, 1.0 has the biased exponent 15, and 15 << 10 is 0x3C00; 0.5 has 14, which gives
    // 0x3800.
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
    // -7.75 loses its fraction towards zero; rounding down would have given -8.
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
    // An empty loose section, so the faulty header that follows belongs to the constant buffer.
    PutWord(past, kValueStreamEndOfValues);
    PutWord(past, 1u << 16 | 5); // no value 5
    PutFloats(past, {1, 2, 3, 4});
    // The list holds one value, so position 5 is turned down before the four floats behind it are
    // looked at.
    EXPECT_FALSE(device->ApplyParameterValues(kMetalProgramVertex, parameters, past.data(), past.size()));
    std::vector<uint8_t> cut;
    PutWord(cut, kValueStreamEndOfValues);
    PutWord(cut, 1u << 16 | 0);
    // Position 0 is valid, but a four-column element needs 16 bytes and only 8 are left, so it is
    // the read of the data that fails.
    PutFloats(cut, {1, 2});
    EXPECT_FALSE(device->ApplyParameterValues(kMetalProgramVertex, parameters, cut.data(), cut.size()));
}

// Built-in vectors and matrices (fog, ambient, lights) come with no value stream: each draw
// writes the device's current values into the constant-buffer values named after them, in
// their declared types; a value the binding's stream carried keeps the stream's value.
TEST_F(GfxDeviceMetalProgramBindingTest, BuiltinValuesReachConstantBuffersAtEachDraw)
{
    GpuProgramParametersHolder holder;
    CreateGpuProgramParameters(holder);
    GpuProgramParameters& parameters = *holder.Get();
    const int buffer = parameters.AddConstantBuffer("VGlobals", 320, 0);
    parameters.AddValueParam("trelm_ObjectToWorld", 0, 0, kGpuValueFloat, 4, 4, buffer, kGpuValueMatrix, -1, nullptr);
    parameters.AddValueParam("trelm_FogColor", 64, 0, kGpuValueFloat, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.AddValueParam("trelm_FogParams", 80, 0, 3, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr);       // halves
    parameters.AddValueParam("trelm_LightColor", 96, 3, kGpuValueFloat, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr); // 3 of 8
    parameters.AddValueParam("trelm_WorldToShadow", 144, 0, kGpuValueFloat, 4, 4, buffer, kGpuValueMatrix, -1, nullptr);
    parameters.AddValueParam("_TintColor", 208, 0, kGpuValueFloat, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.AddValueParam("trelm_AmbientSky", 224, 0, kGpuValueFloat, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.Finalize();
    int fogColor = -1, fogParams = -1, lightColor = -1, ambientSky = -1, worldToShadow = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("trelm_FogColor", &fogColor));
    ASSERT_TRUE(FindBuiltinVectorParam("trelm_FogParams", &fogParams));
    ASSERT_TRUE(FindBuiltinVectorParam("trelm_LightColor", &lightColor));
    ASSERT_TRUE(FindBuiltinVectorParam("trelm_AmbientSky", &ambientSky));
    ASSERT_TRUE(FindBuiltinMatrixParam("trelm_WorldToShadow", &worldToShadow));
    // The ids the property names give built-in values: 01 and 10 in the top bits, the index below.
    dynamic_array<GpuValueParameter>& named = parameters.GetConstantBuffers()[0].values;
    const std::pair<int32_t, int32_t> ids[] = {{64, 0x40000000 | fogColor}, {80, 0x40000000 | fogParams}, {96, 0x40000000 | lightColor},
        {144, int32_t(0x80000000u | uint32_t(worldToShadow))}, {224, 0x40000000 | ambientSky}};
    // The ids are put in by hand after Finalize and must be there before Bind, which picks the
    // built-in values by them.
    for (const auto& [offset, id] : ids)
        named[PositionOf(named, offset)].nameID = id;
    const dynamic_array<GpuValueParameter>& values = parameters.GetConstantBuffers()[0].values;

    device->SetBuiltinVector(fogColor, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    device->SetBuiltinVector(fogParams, Vector4f(1.0f, 0.5f, 2.0f, -1.0f));
    // Four entries are set but the value declares three. Its 48 bytes from 96 end at 144, where
    // the shadow matrix starts, so a fourth colour would spill into the matrix.
    for (int i = 0; i < 4; ++i)
        device->SetBuiltinVector(lightColor + i, Vector4f(float(i), float(i) + 0.5f, 0.0f, 1.0f));
    device->SetBuiltinVector(ambientSky, Vector4f(7, 7, 7, 7));
    Matrix4x4f shadow;
    // Sixteen different multiples of a quarter are exact in a float, so the matrix can be compared
    // for equality and a misplaced element shows.
    for (int i = 0; i < 16; ++i)
        shadow.m_Data[i] = float(i) * 0.25f;
    device->SetBuiltinMatrix(worldToShadow, shadow);

    // The stream carries the material's tint and the ambient sky (a global property of that
    // name): those hold, the others come from the device.
    std::vector<uint8_t> stream;
    PutWord(stream, kValueStreamEndOfValues);
    PutWord(stream, 1u << 16 | PositionOf(values, 208));
    PutFloats(stream, {0.1f, 0.2f, 0.3f, 0.4f});
    PutWord(stream, 1u << 16 | PositionOf(values, 224));
    PutFloats(stream, {9, 8, 7, 6});
    PutWord(stream, kValueStreamEndOfValues);
    PutWord(stream, 0);
    PutWord(stream, kValueStreamEndOfBuffers);
    PutWord(stream, 0);
    Bind(parameters, stream);
    MetalBufferBindings& bindings = device->GetBufferBindings();
    const int registration = bindings.FindConstantBuffer(uint64_t(320) << 32 | uint32_t(parameters.GetConstantBuffers()[0].nameID));
    ASSERT_GE(registration, 0);
    // The buffer's bytes are fetched anew at each call, so one helper serves before and after
    // every draw.
    auto floatsAt = [&](uint32_t offset, size_t count) {
        std::vector<float> out(count);
        std::memcpy(out.data(), bindings.GetConstantBufferBytes(registration) + offset, count * 4);
        return out;
    };
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), floatsAt(64, 4)) << "nothing before the draw";

    device->BeforeDrawCall();
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), floatsAt(64, 4));
    uint16_t halves[4];
    std::memcpy(halves, bindings.GetConstantBufferBytes(registration) + 80, 8);
    // 1, 0.5, 2 and -1 as halves; the last is 0x3C00 with the sign bit 0x8000 added.
    EXPECT_EQ((std::vector<uint16_t>{0x3C00, 0x3800, 0x4000, 0xBC00}), std::vector<uint16_t>(halves, halves + 4));
    EXPECT_EQ((std::vector<float>{0, 0.5f, 0, 1, 1, 1.5f, 0, 1, 2, 2.5f, 0, 1}), floatsAt(96, 12)) << "three of the light colours";
    EXPECT_EQ(std::vector<float>(shadow.m_Data, shadow.m_Data + 16), floatsAt(144, 16));
    EXPECT_EQ((std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}), floatsAt(208, 4));
    EXPECT_EQ((std::vector<float>{9, 8, 7, 6}), floatsAt(224, 4)) << "the stream's value holds";

    // A change between draws reaches the next draw.
    device->SetBuiltinVector(fogColor, Vector4f(1, 0, 0, 1));
    // The ambient value came with the stream, so its slot is still marked and this change must not
    // show at the next draw.
    device->SetBuiltinVector(ambientSky, Vector4f(5, 5, 5, 5));
    device->BeforeDrawCall();
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), floatsAt(64, 4));
    EXPECT_EQ((std::vector<float>{9, 8, 7, 6}), floatsAt(224, 4));

    // A new binding without that value in its stream takes the device's.
    std::vector<uint8_t> bare;
    PutWord(bare, kValueStreamEndOfValues);
    // The first marker ends the empty loose section, this one the empty section of the constant
    // buffer.
    PutWord(bare, kValueStreamEndOfValues);
    PutWord(bare, 0);
    PutWord(bare, kValueStreamEndOfBuffers);
    PutWord(bare, 0);
    // Binding again rebuilds the slot list with its marks cleared, so the 5s set earlier on the
    // device now reach offset 224.
    Bind(parameters, bare);
    device->BeforeDrawCall();
    EXPECT_EQ((std::vector<float>{5, 5, 5, 5}), floatsAt(224, 4));
}
