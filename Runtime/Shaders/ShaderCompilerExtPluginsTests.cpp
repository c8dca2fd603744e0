// The shader-compiler plug-ins' configure object and the queries over what they reserved, with
// plug-in entries made in the test.
#include "Runtime/Shaders/ShaderCompilerExtPlugins.h"

#include "Runtime/Shaders/ShaderKeywordMap.h"

#include <gtest/gtest.h>

// Works on the process-wide keyword map, configure object and plug-in list, so the order of steps
// matters: the unreserved case is checked before the reservation is made.
TEST(ShaderCompilerExtPluginsTests, ReservedKeywordsAndMasksAnswerTheQueries)
{
    ShaderGlobalKeywordMap& global = *GetShaderGlobalKeywordMap();
    TrelmShaderCompilerExtPluginConfigure& configure = GetShaderCompilerExtPluginConfigure();
    // Makes sure that the index found later comes from the reservation and not from an earlier
    // creation.
    ASSERT_EQ(-1, global.Find("PLUGIN_RESERVED_FOO"));
    ShaderKeywordSet other;
    other.Enable(global.Create("NOT_RESERVED_BAR"));
    EXPECT_FALSE(UsesPluginReservedKeywords(other));

    // Calls go through the interface, as a plug-in would make them, while the results are read
    // from the concrete object.
    ITrelmShaderCompilerExtPluginConfigure& table = configure;
    table.ReserveKeywordByName("PLUGIN_RESERVED_FOO");
    // Null must be ignored without disturbing the keyword just reserved.
    table.ReserveKeywordByName(nullptr);
    const int32_t foo = global.Find("PLUGIN_RESERVED_FOO");
    ASSERT_GE(foo, 0) << "created in the global map";
    EXPECT_TRUE(configure.GetReservedKeywords().IsEnabled(foo));
    ShaderKeywordSet withFoo = other;
    withFoo.Enable(foo);
    EXPECT_TRUE(UsesPluginReservedKeywords(withFoo));
    EXPECT_FALSE(UsesPluginReservedKeywords(other));

    table.AddToFirstMask(0x1);
    table.AddToFirstMask(0x4);
    table.AddToSecondMask(0x80000000u);
    // Masks add up: 0x1 and 0x4 give 0x5.
    EXPECT_EQ(0x5u, configure.GetFirstMask());
    EXPECT_EQ(0x80000000u, configure.GetSecondMask());

    EXPECT_FALSE(AnyShaderCompilerPluginWithFirstMaskBit(0)) << "no plug-ins";
    // The first entry has only bit 1 of the first mask, the second only bit 4 of the second mask,
    // so a query that mixed up the masks would fail below.
    GetShaderCompilerExtPlugins() = {{0x2, 0x0}, {0x0, 0x10}};
    EXPECT_TRUE(AnyShaderCompilerPluginWithFirstMaskBit(1));
    EXPECT_TRUE(AnyShaderCompilerPluginWithFirstMaskBit(33)) << "bit n mod 32";
    EXPECT_FALSE(AnyShaderCompilerPluginWithFirstMaskBit(4));
    EXPECT_TRUE(AnyShaderCompilerPluginWithSecondMaskBit(4));
    EXPECT_FALSE(AnyShaderCompilerPluginWithSecondMaskBit(1));
    // The list outlives the test, so it is emptied again for whatever runs next.
    GetShaderCompilerExtPlugins().clear();
}
