// The lighting features the engine asks the active pipeline about: the defaults, the preferred
// mixed mode and its fallback, the bake types that need others, and answers written through the
// engine's pointer as one byte (or one 32-bit mode) and nothing more.
#include "Scripts/Engine/Core/SupportedRenderingFeatures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using TrelmEngine::Rendering::SupportedRenderingFeatures;

namespace
{
// The order of the members matters, because the test cases fill them by position: {2, 3, 7, 1}
// means preferred flag 2, mixed modes 3, bake types 7 and lightmaps modes 1.
struct Features
{
    int32_t defaultMixed, mixed, bakeTypes, lightmapsModes;
};

// The active instance replaced by one of these features for the test, the defaults after it.
struct ActiveFeatures
{
    // Starts from a default instance so that the settings not listed in Features keep their usual
    // values, and activates it only once it is filled in.
    explicit ActiveFeatures(const Features& f)
    {
        SupportedRenderingFeatures* features = SupportedRenderingFeatures::New();
        features->defaultMixedLightingModes = f.defaultMixed;
        features->mixedLightingModes = f.mixed;
        features->lightmapBakeTypes = f.bakeTypes;
        features->lightmapsModes = f.lightmapsModes;
        SupportedRenderingFeatures::SetActive(features);
    }
    // Installs new defaults rather than the instance that was active before, so whatever runs next
    // starts from a known state, even after a failed assertion leaves the scope early.
    ~ActiveFeatures() { SupportedRenderingFeatures::SetActive(SupportedRenderingFeatures::New()); }
};

bool Answer(void (*query)(int32_t, void*), int32_t value)
{
    // The fill value is neither 0 nor 1, so a query that writes nothing is noticed in the first
    // byte and one that writes too much in the second.
    uint8_t bytes[2] = {0xAA, 0xAA};
    query(value, bytes);
    EXPECT_EQ(0xAA, bytes[1]) << "one byte written";
    EXPECT_TRUE(bytes[0] == 0 || bytes[0] == 1);
    return bytes[0] == 1;
}
} // namespace

TEST(SupportedRenderingFeaturesTests, TheDefaultsSupportEveryBakeTypeAndMixedMode)
{
    SupportedRenderingFeatures* active = SupportedRenderingFeatures::GetActive();
    ASSERT_NE(nullptr, active);
    // Asking twice must give the same object, since settings changed on a throwaway instance would
    // be lost.
    EXPECT_EQ(active, SupportedRenderingFeatures::GetActive());
    EXPECT_EQ(0, active->GetDefaultMixedLightingModes());
    EXPECT_EQ(7, active->GetMixedLightingModes());
    EXPECT_EQ(7, active->GetLightmapBakeTypes());
    EXPECT_EQ(1, active->GetLightmapsModes());
    // Bake types are passed as flags but mixed modes as numbers, hence 1, 2, 4 here and 0, 1, 2
    // below.
    for (int32_t bakeType : {1, 2, 4})
        EXPECT_TRUE(Answer(&SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef, bakeType)) << bakeType;
    for (int32_t mode : {0, 1, 2})
        EXPECT_TRUE(Answer(&SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef, mode)) << mode;
    EXPECT_FALSE(Answer(&SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef, 3));
    EXPECT_FALSE(Answer(&SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef, 8));
}

TEST(SupportedRenderingFeaturesTests, TheFallbackModeAndTheDependentSupport)
{
    struct Case
    {
        const char* name;
        Features features;
        int32_t fallback;
        bool bakeType1, mixed1, lightmapsMode0, lightmapsMode2;
    };
    // In the row without bake type 2, type 1 fails, which fails every mixed mode, so the fallback
    // ends at 0 although all mixed flags are set. In the last row lightmapsModes is 0, yet mode 0
    // passes because it asks for no bits.
    const Case cases[] = {
        {"the defaults", {0, 7, 7, 1}, 2, true, true, true, false},
        {"preferred 2 of 3", {2, 3, 7, 1}, 1, true, true, true, false},
        {"preferred 4 outside 3 falls back", {4, 3, 7, 1}, 1, true, true, true, false},
        {"bake type 1 without 2", {0, 7, 1, 1}, 0, false, false, true, false},
        {"no mixed modes", {0, 0, 7, 3}, 0, false, false, true, true},
        {"preferred 1 of 1", {1, 1, 7, 0}, 0, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case puts the defaults back before the next one
        // starts.
        ActiveFeatures scope(c.features);
        // The second element must keep its -1, which shows that the answer is a single 32-bit
        // value.
        int32_t mode[2] = {-1, -1};
        SupportedRenderingFeatures::FallbackMixedLightingModeByRef(mode);
        EXPECT_EQ(c.fallback, mode[0]);
        EXPECT_EQ(-1, mode[1]);
        EXPECT_EQ(c.bakeType1, Answer(&SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef, 1));
        EXPECT_EQ(c.mixed1, Answer(&SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef, 1));
        EXPECT_EQ(c.lightmapsMode0, Answer(&SupportedRenderingFeatures::IsLightmapsModeSupportedByRef, 0));
        EXPECT_EQ(c.lightmapsMode2, Answer(&SupportedRenderingFeatures::IsLightmapsModeSupportedByRef, 2));
    }
}
