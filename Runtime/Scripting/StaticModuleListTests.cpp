/*
 * Pins the static module table by position: the name at each index is compared, then four records
 * are checked for their number of pairs and for how many of those have a null component. Inserting
 * or moving a module shifts the indices used here, so the expected names, the record rows and the
 * direct lookups at the end have to change together.
 */
#include "Runtime/Scripting/StaticModuleList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(StaticModuleListTests, ModulesComeInRegistrationOrderWithTheirRequirementRecords)
{
    const char* const expected[kStaticModuleCount] = {
        "Core", "Animation", "Audio", "Grid", "ParticleSystem", "Physics", "Physics2D", "TextRendering", "Tilemap", "UI",
        "TrelmConnect", "TrelmAnalytics", "IMGUI", "ImageConversion", "JSONSerialize", "TrelmWebRequest", "Networking",
        "AssetBundle", "Input", "XR", "VR", "TLS", "PerformanceReporting", "RemoteSettings",
    };
    for (size_t i = 0; i < kStaticModuleCount; ++i)
        EXPECT_STREQ(expected[i], kStaticModules[i].name) << i;

    const struct
    {
        size_t index;
        size_t pairs;
        // Pairs whose component is null. The core record has 18 pairs with 5 of them null, which
        // leaves 13 that name a component.
        size_t unregistered;
    } records[] = { { 0, 18, 5 }, { 1, 6, 6 }, { 2, 9, 7 }, { 4, 4, 1 } };
    for (const auto& record : records)
    {
        const ModuleComponentRequirements& requirements = kStaticModules[record.index].requirements;
        // Ends the test on a wrong count, so the fixed indices further down, such as pairs[14] of
        // record 0, are not read from a shorter list.
        ASSERT_EQ(record.pairs, requirements.count) << kStaticModules[record.index].name;
        size_t unregistered = 0;
        for (size_t i = 0; i < requirements.count; ++i)
        {
            EXPECT_NE(nullptr, requirements.pairs[i].required);
            unregistered += requirements.pairs[i].component == nullptr ? 1 : 0;
        }
        EXPECT_EQ(record.unregistered, unregistered) << kStaticModules[record.index].name;
    }
    EXPECT_STREQ("FlareLayer", kStaticModules[0].requirements.pairs[1].component);
    EXPECT_STREQ("Camera", kStaticModules[0].requirements.pairs[1].required);
    EXPECT_STREQ("GUILayer", kStaticModules[0].requirements.pairs[14].component);
    EXPECT_STREQ("AudioBehaviour", kStaticModules[2].requirements.pairs[8].required);
    // Modules without requirement pairs have a null list.
    EXPECT_EQ(nullptr, kStaticModules[kStaticModuleCount - 1].requirements.pairs);
    EXPECT_EQ(0u, kStaticModules[kStaticModuleCount - 1].requirements.count);
}
