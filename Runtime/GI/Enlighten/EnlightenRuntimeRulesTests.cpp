/*
 * Checks the thread count against a table of cases, the falloff table against the engine's falloff
 * function, and the release of an atlas record in both its bound and its free state. The record
 * tests need the texture fixture because they create real textures and look them up by id
 * afterwards.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeRules.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

TEST(EnlightenRuntimeRulesTests, TheThreadCountIsTheUsageShareOfTheProcessorsAtLeastOne)
{
    struct Case { int32_t usage; int32_t processors; int32_t threads; };
    // The cases cover truncation (99% of 3 is 2.97, so 2), the floor of one thread, both clamps,
    // and zero processors, where one thread is still given.
    for (const Case& c : {Case {50, 4, 2}, Case {0, 4, 1}, Case {25, 4, 1}, Case {150, 4, 4}, Case {100, 4, 4},
                          Case {-20, 4, 1}, Case {75, 8, 6}, Case {99, 3, 2}, Case {50, 0, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.usage << "% of " << c.processors);
        EXPECT_EQ(c.threads, ComputeWorkerThreadCount(c.usage, c.processors));
    }
}

TEST(EnlightenRuntimeRulesTests, TheFalloffTableHoldsTheEngineFalloffAtTheKitsSamplePoints)
{
    TrelmInputLightFalloffTable* table = TrelmInputLightFalloffTable::Create();
    FillFalloffTable(*table);
    const float* values = table->GetValues();
    EXPECT_EQ(0.0f, values[0]);
    EXPECT_EQ(0.0f, values[1]);
    EXPECT_EQ(1.0f, values[15]);
    // The first, a middle and the last sample.
    EXPECT_FLOAT_EQ(LightFalloff(0.68138516f * 0.68138516f), values[2]);
    // Entry 8 is sample 6, as the samples start at entry 2.
    EXPECT_FLOAT_EQ(LightFalloff(0.25f * 0.25f), values[8]);
    EXPECT_FLOAT_EQ(LightFalloff(0.07142857f * 0.07142857f), values[14]);
    // Nearer samples fall off less: the values grow towards the end.
    for (int i = 3; i < 15; ++i)
        EXPECT_GT(values[i], values[i - 1]) << i;
    table->Release();
}

namespace
{
    class AtlasRecordTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            AllowSampledTextures();
        }
    };
}

TEST_F(AtlasRecordTests, ARecordStillBoundIsKeptWithItsTexturesAndAFreeOneTakesThemAlong)
{
    AtlasTextureRecord* record = CreateAtlasTextureRecord();
    ASSERT_NE(nullptr, record);
    // The creator already holds one binding and must give it back itself.
    EXPECT_EQ(1, record->bindingCount.load());
    EXPECT_EQ(0, record->secondCount);
    for (int t = 0; t < AtlasTextureRecord::kTextureCount; ++t)
    {
        // The first slot is the irradiance; the others use the directionality type.
        Texture2D* texture = BuildSystemTexture(4, 4, t == 0 ? kGITextureTypeIrradiance : kGITextureTypeRealtimeDirectionality);
        ASSERT_NE(nullptr, texture);
        record->textures[t] = texture->GetInstanceID();
    }
    {
        TestLogCapture log;
        // Refusal must leave the textures alone too, which the id lookups after this block check.
        EXPECT_FALSE(ReleaseAtlasTextureRecord(record));
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_NE(std::string::npos, log.Errors()[0].find("Attempting to release atlas texture that is in use. Cannot release texture."));
    }
    for (int32_t id : record->textures)
        EXPECT_NE(nullptr, Object::IDToPointer(id));

    // Copied first, because the release frees the record the ids are stored in.
    const int32_t ids[3] = {record->textures[0], record->textures[1], record->textures[2]};
    // Gives back the creator's binding, taking the count from 1 to 0, which makes the record
    // releasable.
    record->bindingCount.fetch_sub(1);
    // A fresh capture, so that the error expected above is not counted here.
    TestLogCapture log;
    EXPECT_TRUE(ReleaseAtlasTextureRecord(record));
    EXPECT_TRUE(log.Errors().empty());
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}
