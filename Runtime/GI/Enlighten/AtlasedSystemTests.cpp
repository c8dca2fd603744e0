/*
 * Runs real kit objects over plain arrays that stand for atlas images, to check what a commit
 * writes, which flags it raises and what destruction gives back. The fixture builds the smallest
 * system that can publish a two-texel result, with updaters aimed inside the arrays. A test binds
 * a record by hand, publishes values and commits, then reads the arrays and the record.
 */
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Runtime/GI/Enlighten/TrelmGPUTexture.h"
#include "Runtime/GI/Enlighten/TrelmGPUTextureUpdater.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    constexpr int32_t kRGB9E5 = 11;
    constexpr int32_t kRGBM = 3;

    // A system of one point whose 2 × 1 output lies at (x, y) of an s × s atlas of 4-byte texels.
    struct Fixture
    {
        Fixture(int32_t atlasSize, int32_t x, int32_t y, int32_t irradianceCode = kRGB9E5)
            : image(size_t(atlasSize) * atlasSize * 2, 0), directionality(size_t(atlasSize) * atlasSize, 0)
        {
            // The kit structures are zeroed raw memory, so what is not filled in below stays zero.
            workspace = static_cast<Enlighten::InputWorkspace*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::InputWorkspace), 16, "test"));
            memset(static_cast<void*>(workspace), 0, sizeof(*workspace));
            const Enlighten::InputPoint point = {{0, 0, 0}, {0, 1, 0}, 1, 0};
            Enlighten::SetBlockData(workspace->m_Points, &point, sizeof(point));
            // The buffer is the header plus 8 bytes, and the header's first field repeats that
            // total size.
            visibility.resize(sizeof(Enlighten::VisibilityHeader) + 8);
            const Enlighten::VisibilityHeader header = {uint32_t(visibility.size()), 1, 0, 0};
            memcpy(visibility.data(), &header, sizeof(header));
            core = static_cast<Enlighten::RadSystemCore*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::RadSystemCore), 16, "test"));
            memset(static_cast<void*>(core), 0, sizeof(*core));
            core->m_OutputWidth = 2;
            core->m_OutputHeight = 1;
            const uint8_t word[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            memcpy(core->m_CoreWord, word, 8);
            // Both output texels take their full weight from entry 0; the slots marked -1 carry
            // weight 0.
            const Enlighten::TexelWeights weights[2] = {{{0, -1, -1, -1}, {1, 0, 0, 0}}, {{0, -1, -1, -1}, {1, 0, 0, 0}}};
            Enlighten::SetBlockData(core->m_TexelWeights, weights, sizeof(weights));

            system = GEO_NEW(AtlasedSystem, "AtlasedSystem");
            EXPECT_TRUE(system->Initialise(workspace, visibility.data()));
            uint8_t* base = reinterpret_cast<uint8_t*>(image.data());
            // The updater gets the address of the rectangle's first texel but the pitch of the
            // whole atlas. For (1, 2) in a 4 × 4 atlas that is 16 × 2 + 4 = 36 bytes, element 9 of
            // the array.
            irradiance = TrelmGPUTextureUpdater::Create(irradianceCode, 4 * atlasSize, core->m_CoreWord,
                base + 4 * atlasSize * y + 4 * x, 1, TrelmGPUTextureUpdater::kOutputIrradiance);
            uint8_t* dirBase = reinterpret_cast<uint8_t*>(directionality.data());
            TrelmGPUTextureUpdater* direction = TrelmGPUTextureUpdater::Create(kRGBM, 4 * atlasSize, core->m_CoreWord,
                dirBase + 4 * atlasSize * y + 4 * x, 1, TrelmGPUTextureUpdater::kOutputDirectionality);
            TrelmGPUTexture* textures[2] = {TrelmGPUTexture::Create(irradiance), TrelmGPUTexture::Create(direction)};
            // The space is told RGB9E5 whatever code the irradiance updater was made with, which
            // lets a test create a mismatch.
            space = Enlighten::SolutionSpace::Create(core, textures[0], textures[1], kRGB9E5);
            EXPECT_TRUE(system->SetSolutionSpace(space));
            // The system releases these textures in its destructor, so the fixture does not.
            system->SetGPUTexture(0, textures[0]);
            system->SetGPUTexture(1, textures[1]);
        }
        ~Fixture()
        {
            // Null when the test has already released the system. The system goes first because it
            // was initialised with the workspace freed after it.
            if (system)
                system->Release();
            Enlighten::FreeInputWorkspace(workspace);
            Enlighten::FreeRadSystemCore(core);
        }
        void Publish(uint32_t first, uint32_t second)
        {
            for (int output = 0; output < 2; ++output)
            {
                // Directionality gets each value plus one, so outputs written to the wrong image
                // would show up.
                space->GetResult(output)[0] = first + output;
                space->GetResult(output)[1] = second + output;
            }
            space->PublishResult();
        }

        // The updaters hold raw addresses into these two arrays, so they must not be resized while
        // the system lives.
        std::vector<uint32_t> image;
        std::vector<uint32_t> directionality;
        Enlighten::InputWorkspace* workspace;
        std::vector<uint8_t> visibility;
        Enlighten::RadSystemCore* core;
        AtlasedSystem* system;
        TrelmGPUTextureUpdater* irradiance;
        Enlighten::SolutionSpace* space;
    };
}

TEST(TrelmGPUTextureUpdaterTests, AcceptsOnlyItsOwnTextureCodeAndKeepsWhatItWasMadeWith)
{
    struct Case { int32_t code; int32_t asked; bool accepted; };
    // Both codes are asked for themselves and for the other one.
    for (const Case& c : {Case {kRGB9E5, kRGB9E5, true}, Case {kRGB9E5, kRGBM, false}, Case {kRGBM, kRGBM, true}, Case {kRGBM, kRGB9E5, false}})
    {
        // Nothing is written through the updater here; the texel serves as an address to compare.
        uint32_t texel = 0;
        const uint8_t word[8] = {9, 8, 7, 6, 5, 4, 3, 2};
        TrelmGPUTextureUpdater* updater = TrelmGPUTextureUpdater::Create(c.code, 64, word, &texel, 0, 1);
        ASSERT_NE(nullptr, updater);
        EXPECT_EQ(c.accepted, updater->IsFormat(c.asked));
        EXPECT_EQ(&texel, updater->GetDataPointer());
        EXPECT_EQ(64, updater->GetRowPitch());
        EXPECT_TRUE(updater->IsCpuWritable());
        EXPECT_EQ(0, updater->GetSliceIndex());
        EXPECT_EQ(0, memcmp(word, updater->GetCoreWord(), 8));
        EXPECT_EQ(1, updater->GetOutputIndex());
        updater->Release();
    }
}

TEST(AtlasedSystemTests, CommitWritesTheSystemsRectangleOfTheAtlasAndFlagsItsTextures)
{
    Fixture f(4, 1, 2);
    AtlasTextureRecord record;
    f.system->SetAtlasRecord(&record);
    f.system->CommitOutput();   // no new result: flags untouched
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(0, record.needsUpload[t].load());

    f.Publish(0x11, 0x22);
    f.system->CommitOutput();
    // Row 2, columns 1 and 2 of the 4 × 4 atlas; nothing else written.
    for (size_t i = 0; i < 16; ++i)
    {
        // Row 2 starts at element 8, so columns 1 and 2 are elements 9 and 10. Directionality
        // holds the same values plus one.
        const uint32_t expected = i == 4 * 2 + 1 ? 0x11 : i == 4 * 2 + 2 ? 0x22 : 0;
        EXPECT_EQ(expected, f.image[i]) << i;
        const uint32_t expectedDirection = i == 4 * 2 + 1 ? 0x12 : i == 4 * 2 + 2 ? 0x23 : 0;
        EXPECT_EQ(expectedDirection, f.directionality[i]) << i;
    }
    EXPECT_EQ(1, record.needsUpload[0].load());
    EXPECT_EQ(1, record.needsUpload[1].load());
    // A commit flags the two solved outputs; the system image in slot 2 is not part of a solve.
    EXPECT_EQ(0, record.needsUpload[2].load());
    EXPECT_EQ(1, record.hasContent[0].load());
    EXPECT_EQ(1, record.hasContent[1].load());
    // The record is declared after the fixture and so is destroyed before it. Unbinding keeps the
    // system's destructor from counting down in a dead record.
    f.system->SetAtlasRecord(nullptr);
}

TEST(AtlasedSystemTests, AnIrradianceUpdaterOfAnotherFormatIsNotWrittenAndItsOutputHasNoContent)
{
    Fixture f(4, 0, 0, kRGBM);   // the space solves RGB9e5
    AtlasTextureRecord record;
    f.system->SetAtlasRecord(&record);
    f.Publish(0x11, 0x22);
    f.system->CommitOutput();
    EXPECT_EQ(0u, f.image[0]);
    // The upload flag is raised even for the output that was not written; the content flag is what
    // tells the two outputs apart.
    EXPECT_EQ(1, record.needsUpload[0].load());
    EXPECT_EQ(0, record.hasContent[0].load());
    EXPECT_EQ(1, record.hasContent[1].load());
    f.system->SetAtlasRecord(nullptr);
}

TEST(AtlasedSystemTests, DestroyingGivesBackTwoBindingsPerSystemAndAnUnboundSystemTouchesNoRecord)
{
    // Declared outside the fixtures' scope so that it outlives both systems, which stay bound
    // until they are destroyed.
    AtlasTextureRecord record;
    record.bindingCount = 4;   // two systems, two outputs each
    {
        Fixture a(8, 0, 0), b(8, 2, 0);
        a.system->SetAtlasRecord(&record);
        b.system->SetAtlasRecord(&record);
        a.system->Release();
        // Keeps the fixture's destructor from releasing the same system a second time.
        a.system = nullptr;
        EXPECT_EQ(2, record.bindingCount.load());
    }
    // System b was released at the end of the scope and took the last two bindings with it.
    EXPECT_EQ(0, record.bindingCount.load());

    // Never bound (no record): releasing it frees its GPU textures and updaters only; ASan
    // reports a leak or a stray write.
    {
        Fixture unbound(4, 0, 0);
        EXPECT_EQ(nullptr, unbound.system->GetAtlasRecord());
    }
    EXPECT_EQ(0, record.bindingCount.load());
}
