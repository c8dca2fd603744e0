/*
 * Builds constant buffers of different layouts through GpuProgramParameters and checks the bits
 * and stride CheckInstancingPerDrawBuffer gives for them, with one table row per layout.
 */
#include "Runtime/Shaders/InstancingPerDrawBuffer.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    struct Member
    {
        const char* name;
        int32_t offset;
    };

    struct InstancingCase
    {
        const char* what;
        const char* bufferName;
        std::vector<std::vector<Member>> structures;
        bool looseValue;
        uint32_t bits;
        int32_t stride;
    };

    void MakeBuffer(GpuProgramParameters& params, const InstancingCase& c)
    {
        const int cb = params.AddConstantBuffer(c.bufferName, 1024, 0);
        // The -1 in the structure's place makes this a value of the buffer itself, which alone is
        // enough for the layout to be unknown.
        if (c.looseValue)
            params.AddVectorParam("trelm_LooseValue", 0, 0, 0, 4, cb, -1, nullptr);
        for (const std::vector<Member>& members : c.structures)
        {
            // Each member counts as one matrix of 64 bytes, so the stride expected in a row is 64
            // times its members: 128 for two, 192 for three. Rows turned away before the structure
            // is read expect 0.
            const int32_t size = 64 * int32_t(members.size());
            const int structure = params.AddStructParam(cb, "trelm_Builtins0Array", 0, 32, size, nullptr);
            for (const Member& member : members)
                params.AddMatrixParam(member.name, member.offset, 0, 0, 4, 4, cb, structure, nullptr);
        }
    }
}

TEST(InstancingPerDrawBufferTests, BitsAndStrideOfEachLayout)
{
    const Member toWorld{"trelm_ObjectToWorldArray", 0};
    const Member toObject{"trelm_WorldToObjectArray", 64};
    const Member previous{"trelm_PreviousMatrixArray", 128};
    const Member previousInverse{"trelm_PreviousMatrixIArray", 192};
    // The known bits add up as 1, 2, 4 and 8, hence 15 for all four matrices.
    const InstancingCase cases[] = {
        {"another buffer", "TrelmInstancing_PerDraw1", {{toWorld}}, false, 0, 0},
        {"both object matrices", "TrelmInstancing_PerDraw0", {{toWorld, toObject}}, false, 3, 128},
        {"all four matrices", "TrelmInstancing_PerDraw0", {{toWorld, toObject, previous, previousInverse}}, false, 15, 256},
        {"an extra member", "TrelmInstancing_PerDraw0", {{toWorld, toObject, {"trelm_LODFadeArray", 128}}}, false, 0x80000003u, 192},
        {"a known matrix at another offset", "TrelmInstancing_PerDraw0", {{{"trelm_ObjectToWorldArray", 64}}}, false, 0x80000000u, 64},
        {"a loose value beside the structure", "TrelmInstancing_PerDraw0", {{toWorld}}, true, 0x80000000u, 0},
        {"two structures", "TrelmInstancing_PerDraw0", {{toWorld}, {toObject}}, false, 0x80000000u, 0},
        {"no structure", "TrelmInstancing_PerDraw0", {}, false, 0x80000000u, 0},
    };
    for (const InstancingCase& c : cases)
    {
        GpuProgramParameters params;
        MakeBuffer(params, c);
        // Starts at a value no case expects, so a call that left the stride unwritten would fail.
        int32_t stride = -1;
        EXPECT_EQ(c.bits, CheckInstancingPerDrawBuffer(params.GetConstantBuffers()[0], stride)) << c.what;
        EXPECT_EQ(c.stride, stride) << c.what;
    }
}
