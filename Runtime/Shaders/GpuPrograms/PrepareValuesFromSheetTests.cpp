/*
 * Checks the exact words of the parameter stream for a single sheet and for a local sheet backed
 * by a global one. Each test declares parameters, finalizes them, fills sheets under the same
 * names and compares the whole stream, so a change in order, padding or terminators fails too.
 * Floats are compared by their bits.
 */
#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Views the byte stream as 32-bit words; trailing bytes short of a full word would be dropped
    // by the division.
    std::vector<uint32_t> StreamWords(const dynamic_array<uint8_t>& stream)
    {
        std::vector<uint32_t> words(stream.size() / 4);
        std::memcpy(words.data(), stream.data(), words.size() * 4);
        return words;
    }

    // Copies the bits with memcpy, since reading a float through an integer pointer breaks the
    // aliasing rules.
    uint32_t FloatBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
}

// A float array of 4 whose property holds 2 elements: count 4, the 2 values, 8 zero bytes.
TEST(PrepareValuesFromSheetTests, ShortArrayAndWholeConstantBuffer)
{
    // The capabilities are global state, so the test puts the defaults back at its end.
    GetGraphicsCaps().hasConstantBuffers = true;
    GpuProgramParameters params;
    params.AddVectorParam("_Weights", 0, 4, kGpuValueFloat, 1, -1, -1, nullptr);
    const int bound = params.AddConstantBuffer("PerMaterial", 64, 0);
    params.AddVectorParam("_InBuffer", 0, 0, kGpuValueFloat, 4, bound, -1, nullptr);
    const int loose = params.AddConstantBuffer("PerDraw", 16, 1);
    params.AddVectorParam("_Colour", 0, 0, kGpuValueFloat, 4, loose, -1, nullptr);
    params.AddTextureParam("_MainTex", 2, 2, false, 2, nullptr);
    params.AddTextureParam("_Volume", 3, 3, false, 3, nullptr);
    params.Finalize();

    ShaderPropertySheet sheet(kMemShader);
    const float weights[2] = {0.25f, 0.75f};
    sheet.SetArray(GetPropertyId("_Weights"), kShaderPropFloat, weights, 2);
    // The values 41, 0 and 64 reappear as the last three words of the expected stream, after the
    // buffer's index.
    sheet.SetConstantBuffer(GetPropertyId("PerMaterial"), 41, 0, 64, 0);
    sheet.SetVector(GetPropertyId("_Colour"), Vector4f(1, 2, 3, 4), 0);
    sheet.SetTextureById(GetPropertyId("_MainTex"), 9, 2, 0);
    sheet.SetTextureById(GetPropertyId("_Volume"), 10, 2, 0); // a 2-D texture where a 3-D one is read: left out

    dynamic_array<uint8_t> stream;
    PrepareValuesFromSheet(params, sheet, stream);
    // A value's first word holds the element count in its high half: (4 << 16) | 0 announces four
    // floats, though the sheet supplies two and zeros fill the rest.
    const std::vector<uint32_t> expected = {(4u << 16) | 0u, FloatBits(0.25f), FloatBits(0.75f), 0u, 0u, 0xFFFFu,
        0xFFFFu,
        (1u << 16) | 0u, FloatBits(1), FloatBits(2), FloatBits(3), FloatBits(4), 0xFFFFu,
        1u, 2u, 2u, 2u, 9u,
        0xFFFFFFFFu, 0u,
        1u, uint32_t(bound), 41u, 0u, 64u};
    EXPECT_EQ(expected, StreamWords(stream));
    // An upper bound, not an equality: parameters left out, such as _Volume, make the stream
    // shorter.
    EXPECT_LE(stream.size(), params.GetValueStreamSize());
    GetGraphicsCaps() = GraphicsCaps();
}

// The material's value wins over the global one; what it lacks comes from the global sheet. A
// texture of another dimension than the parameter's is passed over: the parameter gets the
// default texture of its dimension (none yet here).
TEST(PrepareValuesFromSheetTests, LocalSheetBeforeGlobalSheet)
{
    GpuProgramParameters params;
    params.AddVectorParam("_Colour", 0, 0, kGpuValueFloat, 4, -1, -1, nullptr);
    params.AddVectorParam("_Time", 16, 0, kGpuValueFloat, 4, -1, -1, nullptr);
    params.AddTextureParam("_Volume", 0, 0, false, 3, nullptr);
    params.Finalize();
    ShaderPropertySheet local(kMemShader);
    ShaderPropertySheet global(kMemShader);
    // Both sheets define _Colour with different numbers, so the stream shows which one was used.
    local.SetVector(GetPropertyId("_Colour"), Vector4f(1, 1, 1, 1), 0);
    global.SetVector(GetPropertyId("_Colour"), Vector4f(2, 2, 2, 2), 0);
    global.SetVector(GetPropertyId("_Time"), Vector4f(3, 3, 3, 3), 0);
    global.SetTextureById(GetPropertyId("_Volume"), 12, 2, 0);

    dynamic_array<uint8_t> stream;
    PrepareValues(params, local, global, stream);
    // The low half of the first word is a position, not the declared offset: _Time was added at 16
    // but is written as 1. The texture entry 0, 0, 3, 0 keeps the parameter's dimension 3 and ends
    // with texture id 0, not the 12 of the global sheet's texture.
    const std::vector<uint32_t> expected = {(1u << 16) | 0u, FloatBits(1), FloatBits(1), FloatBits(1), FloatBits(1),
        (1u << 16) | 1u, FloatBits(3), FloatBits(3), FloatBits(3), FloatBits(3), 0xFFFFu,
        1u, 0u, 0u, 3u, 0u, 0xFFFFFFFFu, 0u, 0u};
    EXPECT_EQ(expected, StreamWords(stream));
}
