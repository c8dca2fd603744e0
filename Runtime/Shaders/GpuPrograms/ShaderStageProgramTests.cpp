/*
 * Checks how a stage program scores, picks, caches, fails and removes its variants, against a test
 * device that counts the programs it creates and deletes. The fixture tests hand variants to one
 * program, which then owns them, and request keyword sets through Find or FindVariant. A variant
 * made with "unsupported" gets a device program that cannot run; one made with "fail" gets none.
 * The device must stay installed until the variants are gone, because freeing one looks it up
 * again.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"

#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Gives each fixture test its own device and an empty program holding one reference. Both
    // members exist before the constructor body installs the device.
    struct StageProgramTests : ::testing::Test
    {
        StageProgramTests() { SetGfxDevice(&device); }
        ~StageProgramTests() override
        {
            // The release comes first: it drops the last reference and frees the variants, whose
            // device programs go back to the device still installed here. The device member
            // outlives this body, so it can then be unset.
            program->Release();
            SetGfxDevice(nullptr);
        }

        ShaderSubProgram* Find(const ShaderKeywordSet& request, int32_t& status)
        {
            ShaderKeywordSet failed;
            return program->FindVariant(request, failed, status);
        }

        ProgramTestDevice device;
        ShaderStageProgram* program = TRELM_NEW(ShaderStageProgram, kMemShader)(kMemShader, 4, 1);
    };

    TEST(ShaderVariantScoreTests, SharedBitsCountOneAndExtraBitsCostSixteen)
    {
        const ShaderKeywordSet request = Keywords({1, 2});
        EXPECT_EQ(0, ScoreVariant(request, Keywords({})));
        EXPECT_EQ(1, ScoreVariant(request, Keywords({1})));
        // Two shared bits less 16 for keyword 3 give 2 - 16 = -14, below even the empty variant's
        // 0.
        EXPECT_EQ(-14, ScoreVariant(request, Keywords({1, 2, 3})));
        EXPECT_EQ(-16, ScoreVariant(Keywords({1}), Keywords({300})));
        // The high words take part: keyword 319 is in word 4.
        EXPECT_EQ(2, ScoreVariant(Keywords({0, 319}), Keywords({0, 319})));
    }

    TEST_F(StageProgramTests, TheBestScoreWinsAndTiesKeepTheEarlierVariant)
    {
        ShaderSubProgram* none = MakeVariant({});
        ShaderSubProgram* a = MakeVariant({1});
        ShaderSubProgram* abc = MakeVariant({1, 2, 3});
        ShaderSubProgram* b = MakeVariant({2});
        program->AddVariant(none);
        program->AddVariant(a);
        program->AddVariant(abc);
        program->AddVariant(b);
        int32_t status = -1;
        // For {1, 2} the scores are 0, 1, -14 and 1 in order of adding, so {1} and {2} tie and the
        // earlier one is returned.
        EXPECT_EQ(a, Find(Keywords({1, 2}), status));
        EXPECT_EQ(kVariantFound, status);
        EXPECT_EQ(none, Find(Keywords({5}), status));
        // {1} and {2} both score 1 for {1, 2, 9}; {1} came first.
        EXPECT_EQ(a, Find(Keywords({1, 2, 9}), status));
        EXPECT_TRUE(a->HasUsableDeviceProgram());
    }

    TEST_F(StageProgramTests, ARepeatedRequestComesFromTheCacheWithoutANewProgram)
    {
        ShaderSubProgram* a = MakeVariant({1});
        program->AddVariant(a);
        int32_t status = -1;
        EXPECT_EQ(a, Find(Keywords({1}), status));
        EXPECT_EQ(a, Find(Keywords({1}), status));
        // One creation for two requests shows that the device program was reused. The mask starts
        // at -1, so the 3 must come from the creation data.
        EXPECT_EQ(1, device.created);
        EXPECT_EQ(3, a->GetInputChannelMask());
    }

    TEST_F(StageProgramTests, AFailedVariantIsNeverChosenAgain)
    {
        ShaderSubProgram* bad = MakeVariant({1}, "unsupported");
        ShaderSubProgram* plain = MakeVariant({});
        program->AddVariant(bad);
        program->AddVariant(plain);
        int32_t status = -1;
        ShaderKeywordSet failed;
        // The selection that discovers the failure still returns the variant itself, so a caller
        // must check the status and not just the pointer.
        EXPECT_EQ(bad, program->FindVariant(Keywords({1}), failed, status));
        EXPECT_EQ(kVariantFailed, status);
        EXPECT_EQ(Keywords({1}), failed);
        // The request and the variant's set are failed now: the next best is the empty variant.
        EXPECT_EQ(plain, Find(Keywords({1, 2}), status));
        EXPECT_EQ(kVariantFound, status);
        // The only remaining match being failed yields nothing.
        program->AddFailedKeywordSet(Keywords({}));
        // For {4} the empty set would score 0 and {1} would score -16, but both sets are now
        // recorded as failed, so neither is a candidate.
        EXPECT_EQ(nullptr, Find(Keywords({4}), status));
        EXPECT_EQ(kVariantFailed, status);
    }

    TEST_F(StageProgramTests, NoVariantsYieldNothingFailedOnlyWithAProgramID)
    {
        int32_t status = -1;
        // With no variants the result is null in both cases, and gpuProgramID decides the status:
        // the initial -1 reports found, 0 reports failed.
        EXPECT_EQ(nullptr, Find(Keywords({}), status));
        EXPECT_EQ(kVariantFound, status);
        program->gpuProgramID = 0;
        EXPECT_EQ(nullptr, Find(Keywords({}), status));
        EXPECT_EQ(kVariantFailed, status);
    }

    TEST_F(StageProgramTests, AVariantAlreadyUnsupportedIsRecordedAndDestroyedOnAdd)
    {
        ShaderSubProgram* variant = MakeVariant({7}, "unsupported");
        variant->EnsureDeviceProgram();
        // The variant is destroyed inside this call, so the pointer must not be used afterwards;
        // its keywords survive as a copy in the failed list.
        program->AddVariant(variant);
        EXPECT_EQ(0, program->GetVariantCount());
        EXPECT_TRUE(program->HasVariants());
        dynamic_array<ShaderKeywordSet> failed(kMemTempAlloc);
        program->CopyFailedKeywordSets(failed);
        ASSERT_EQ(1u, failed.size());
        EXPECT_EQ(Keywords({7}), failed[0]);
        EXPECT_EQ(1, device.deleted);
    }

    TEST_F(StageProgramTests, RemovedVariantsStayValidUntilTheProgramDies)
    {
        ShaderSubProgram* a = MakeVariant({1});
        ShaderSubProgram* b = MakeVariant({2});
        program->AddVariant(a);
        program->AddVariant(b);
        int32_t status = -1;
        EXPECT_EQ(a, Find(Keywords({1}), status));
        dynamic_array<ShaderKeywordSet> failed(kMemTempAlloc);
        failed.push_back(Keywords({1}));
        program->RemoveFailedVariants(failed);
        EXPECT_EQ(1, program->GetVariantCount());
        EXPECT_EQ(b, program->GetVariant(0));
        EXPECT_EQ(Keywords({1}), a->GetKeywords()); // still readable
        // The emptied cache scores again: {2} scores -16 for {1} and beats nothing.
        EXPECT_EQ(b, Find(Keywords({1}), status));
    }

    TEST_F(StageProgramTests, AMissingDeviceProgramFailsTheVariantExceptOnTheNullDevice)
    {
        program->AddVariant(MakeVariant({}, "fail"));
        int32_t status = -1;
        Find(Keywords({}), status);
        EXPECT_EQ(kVariantFailed, status);

        ProgramTestDevice nullDevice(GfxDeviceRenderer::kNull);
        SetGfxDevice(&nullDevice);
        ShaderStageProgram* other = TRELM_NEW(ShaderStageProgram, kMemShader)(kMemShader, 1, 2);
        ShaderSubProgram* variant = MakeVariant({}, "fail");
        other->AddVariant(variant);
        ShaderKeywordSet failed;
        EXPECT_EQ(variant, other->FindVariant(Keywords({}), failed, status));
        EXPECT_EQ(kVariantFound, status);
        // The release must run while nullDevice is current, since freeing the variant looks up the
        // installed device. The fixture's device has to be back before nullDevice goes out of
        // scope, because the teardown uses whichever is installed.
        other->Release();
        SetGfxDevice(&device);
    }

    TEST_F(StageProgramTests, ThreadsSelectingWhileFailuresRemoveVariantsFollowNoFreedVariant)
    {
        for (int bit = 0; bit < 16; ++bit)
            program->AddVariant(MakeVariant({bit}));
        // Every variant gets its device program first: the creating device is the main thread's.
        for (int bit = 0; bit < 16; ++bit)
            program->GetVariant(bit)->EnsureDeviceProgram();
        std::atomic<bool> stop{false};
        std::vector<std::thread> readers;
        for (int t = 0; t < 2; ++t)
            readers.emplace_back([&, t] {
                int round = 0;
                while (!stop.load())
                {
                    ShaderKeywordSet failed;
                    int32_t status = 0;
                    ShaderSubProgram* variant = program->FindVariant(Keywords({(round++ + t) % 16}), failed, status);
                    if (variant != nullptr)
                        (void)variant->GetKeywords().IsEmpty();
                }
            });
        // Keywords 0 to 14 are failed and removed one at a time, which leaves {15} as the single
        // remaining variant.
        for (int bit = 0; bit < 15; ++bit)
        {
            dynamic_array<ShaderKeywordSet> failed(kMemTempAlloc);
            failed.push_back(Keywords({bit}));
            program->AddFailedKeywordSet(failed[0]);
            program->RemoveFailedVariants(failed);
        }
        // The readers loop until this is set, so it must precede the joins, and the joins must
        // precede the teardown, which releases the program they use.
        stop.store(true);
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(1, program->GetVariantCount());
    }
}
