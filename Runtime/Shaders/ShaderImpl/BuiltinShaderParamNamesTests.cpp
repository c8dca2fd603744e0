/*
 * Checks the built-in parameter tables through their public lookups alone: text to position with
 * the Find calls, position back to primary name or array size with the Get calls. The rows pin
 * positions by number, so inserting an entry in the middle of a table makes expectations here
 * fail. The tests need no set-up, because the first lookup builds the tables; the last test frees
 * them and relies on that same path.
 */
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BuiltinShaderParamNamesTests, NamesAliasesAndArrayNamesFindTheirPosition)
{
    enum Table { kPerDraw, kVector, kMatrix, kTexture };
    struct Row { Table table; const char* name; int position; const char* primary; };
    // An array name resolves to its first element, so _ShadowOffsets gives 48 and reads back as
    // _ShadowOffsets0. Numbered aliases count on from there: glstate_light2_position is 8 + 2 =
    // 10, and _World2Shadow2 is 6 + 2 = 8.
    const Row rows[] = {
        { kVector, "_ShadowOffsets", 48, "_ShadowOffsets0" },
        { kVector, "glstate_light3_attenuation", 27, "trelm_LightAtten3" },
        { kVector, "glstate_light2_position", 10, "trelm_LightPosition2" },
        { kVector, "trelm_LightColor", 0, "trelm_LightColor0" },
        { kVector, "trelm_HalfStereoSeparation", 120, "trelm_HalfStereoSeparation" },
        { kMatrix, "_World2Shadow2", 8, "trelm_WorldToShadow2" },
        { kMatrix, "_World2Shadow", 6, "trelm_WorldToShadow0" },
        { kMatrix, "trelm_WorldToShadow0", 6, "trelm_WorldToShadow0" },
        { kMatrix, "_LightMatrix0", 15, "trelm_WorldToLight" },
        { kTexture, "trelm_ProbeVolumeSH", 24, "trelm_ProbeVolumeSH" },
        { kTexture, "white", 0, "white" },
        { kPerDraw, "_Object2World", 0, "trelm_ObjectToWorld" },
        { kPerDraw, "trelm_MatrixVP", 5, "trelm_MatrixVP" },
    };
    for (const Row& row : rows)
    {
        // No row expects -7, so a lookup that reports success without writing the position still
        // fails below.
        int position = -7;
        bool found = false;
        const char* primary = nullptr;
        switch (row.table)
        {
            case kPerDraw: found = FindBuiltinPerDrawMatrix(row.name, &position); primary = GetBuiltinPerDrawMatrixName(position); break;
            case kVector: found = FindBuiltinVectorParam(row.name, &position); primary = GetBuiltinVectorParamName(position); break;
            case kMatrix: found = FindBuiltinMatrixParam(row.name, &position); primary = GetBuiltinMatrixParamName(position); break;
            case kTexture: found = FindBuiltinTextureParam(row.name, &position); primary = GetBuiltinTextureParamName(position); break;
        }
        EXPECT_TRUE(found) << row.name;
        EXPECT_EQ(row.position, position) << row.name;
        EXPECT_STREQ(row.primary, primary) << row.name;
    }
}

TEST(BuiltinShaderParamNamesTests, NamesOfOtherTablesAndUnknownNamesAreNotFound)
{
    // One variable goes through the four failing finds; the check after them shows that none of
    // them wrote to it.
    int position = 42;
    EXPECT_FALSE(FindBuiltinMatrixParam("_Object2World", &position));
    EXPECT_FALSE(FindBuiltinVectorParam("glstate_matrix_projection", &position));
    // The array has eight elements, 0 to 7, so 8 is the first suffix outside it.
    EXPECT_FALSE(FindBuiltinVectorParam("trelm_LightColor8", &position));
    EXPECT_FALSE(FindBuiltinTextureParam("", &position));
    EXPECT_EQ(42, position);
    // With the position left out the lookup gets a null pointer and must answer without writing
    // through it.
    EXPECT_TRUE(FindBuiltinTextureParam("grey"));
}

TEST(BuiltinShaderParamNamesTests, PositionsPastATableGiveNoninit)
{
    // A table's count is its first position out of range: the 121 vectors end at 120.
    EXPECT_STREQ("<noninit>", GetBuiltinVectorParamName(121));
    EXPECT_STREQ("<noninit>", GetBuiltinMatrixParamName(21));
    EXPECT_STREQ("<noninit>", GetBuiltinTextureParamName(25));
    EXPECT_STREQ("<noninit>", GetBuiltinPerDrawMatrixName(6));
    EXPECT_STREQ("<noninit>", GetBuiltinVectorParamName(-1));
}

TEST(BuiltinShaderParamNamesTests, ArrayNamesSetTheCountAtTheirFirstPosition)
{
    struct Row { bool matrix; int position; uint16_t size; };
    // Only the first position of an array carries its length: matrices 6 to 9 form an array,
    // giving 4 at 6 but 1 at 7. Vector 116 starts an array of two, so 117, its second element,
    // gives 1 again.
    const Row rows[] = {
        { false, 0, 8 }, { false, 3, 1 }, { false, 8, 8 }, { false, 16, 8 }, { false, 24, 8 }, { false, 48, 4 },
        { false, 56, 4 }, { false, 90, 6 }, { false, 116, 2 }, { false, 117, 1 }, { false, 120, 1 },
        { true, 6, 4 }, { true, 7, 1 }, { true, 0, 1 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.size, row.matrix ? GetBuiltinMatrixArraySize(row.position) : GetBuiltinVectorArraySize(row.position))
            << (row.matrix ? "matrix " : "vector ") << row.position;
}

// Every primary name finds its own position, so no alias shadows a primary name after sorting.
TEST(BuiltinShaderParamNamesTests, EveryPrimaryNameFindsItsOwnPosition)
{
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
    {
        // Set anew on each pass, so that a position left from the previous one cannot pass for a
        // result.
        int position = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(GetBuiltinVectorParamName(i), &position));
        EXPECT_EQ(i, position);
    }
    for (int i = 0; i < kBuiltinMatrixParamCount; ++i)
    {
        int position = -1;
        EXPECT_TRUE(FindBuiltinMatrixParam(GetBuiltinMatrixParamName(i), &position));
        EXPECT_EQ(i, position);
    }
}

TEST(BuiltinShaderParamNamesTests, CleanupThenLookupBuildsTheTablesAgain)
{
    // Two builds stand against one cleanup: the calls are not counted, so the single cleanup frees
    // the tables and the lookup below has to build them.
    InitBuiltinShaderParamNames();
    InitBuiltinShaderParamNames();
    CleanupBuiltinShaderParamNames();
    int position = -1;
    EXPECT_TRUE(FindBuiltinMatrixParam("_Projector", &position));
    EXPECT_EQ(11, position);
}
