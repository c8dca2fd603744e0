/*
 * Store an initial module, read it back, and check which values the transfer limits, converts or
 * derives. One wrapper writes the current module list and a second writes an old layout under the
 * same type and field names, so the reader takes the old data for the real thing. The stored bytes
 * then go through the checked read, and in the first test through the stream read as well. The
 * last test needs no stored data and compares the four generators with single ones.
 */
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The module list as a system stores it.
    struct StoredModules
    {
        // The list is held whole, so a test reaches the initial module and the modules its
        // conversion changes.
        ParticleSystemModules modules{kMemParticles};
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            modules.Transfer(transfer);
        }
    };

    // The initial module's fields that versions 1 and 2 stored differently.
    struct OldInitial
    {
        // The default is version 2 with a plain gravity value; each case overwrites these fields
        // before the store.
        int16_t version = 2;
        bool writeGravity = true;
        float gravityModifier = 0.5f;
        float inheritVelocity = 0.0f;
        static const char* GetTypeString() { return "InitialModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is written with the data, and the checked read picks its conversion by
            // it.
            transfer.SetVersion(version);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            // The old inherited velocity is written for version 1 only, ahead of the gravity
            // value.
            if (version <= 1)
                transfer.Transfer(inheritVelocity, "inheritVelocity");
            if (writeGravity)
                transfer.Transfer(gravityModifier, "gravityModifier");
        }
    };

    struct OldModules
    {
        // The field name matches the one in the current module list, which lets the read into
        // StoredModules find this data.
        OldInitial initial;
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(initial, "InitialModule");
        }
    };
}

// Values a load would leave out of range are limited after every read and after the write,
// which stores them first.
TEST(InitialModuleTests, StoredValuesAreLimited)
{
    StoredModules written;
    InitialModule& initial = written.modules.initial;
    // A lifetime of 0 lies under the lower limit of 0.0001.
    initial.startLifetime.Reset(kModeScalar, 0.0f);
    initial.maxNumParticles = -3;
    initial.randomizeRotationDirection = 1.5f;
    initial.startRotation.Reset(kModeRandomBetweenScalars, 2000.0f);
    // The minimum gets its own value below the range, so both ends of the random pair are tested.
    initial.startRotation.minScalar = -2000.0f;
    initial.startSpeed.Reset(kModeScalar, 2e6f);
    initial.enabled = false;
    Stored stored = Store(written);
    EXPECT_EQ(0.0001f, initial.startLifetime.scalar) << "limited in memory after the write";
    EXPECT_TRUE(initial.enabled) << "every transfer sets the flag before it visits it";
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredModules read;
        // Pass 0 is the checked read and pass 1 the stream read; both must give the same limits.
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        const InitialModule& r = read.modules.initial;
        EXPECT_EQ(0.0001f, r.startLifetime.scalar) << pass;
        EXPECT_EQ(0.0001f, r.startLifetime.minScalar);
        EXPECT_EQ(0, r.maxNumParticles);
        EXPECT_EQ(1.0f, r.randomizeRotationDirection);
        EXPECT_FLOAT_EQ(1745.3292f, r.startRotation.scalar);
        EXPECT_FLOAT_EQ(-1745.3292f, r.startRotation.minScalar);
        EXPECT_EQ(100000.0f, r.startSpeed.scalar);
        // The module was disabled before the store, yet true comes back, because the write had set
        // the flag before storing it.
        EXPECT_TRUE(r.enabled);
    }
}

TEST(InitialModuleTests, OlderVersionsConvert)
{
    struct Case { int16_t version; bool writeGravity; float inherit; float gravity; bool inheritEnabled; };
    const Case cases[] = {
        {2, true, 0.0f, 0.5f, false},   // a plain float modifier becomes a constant
        {2, false, 0.0f, 0.0f, false},  // absent: 0
        {1, true, 0.7f, 0.5f, true},    // the old inherited velocity enables its module
        {1, true, 0.0f, 0.5f, false},
    };
    // Each case stores an old module, reads it into a current one and checks both the gravity
    // curve and the inherited velocity.
    for (const Case& c : cases)
    {
        OldModules old;
        old.initial.version = c.version;
        old.initial.writeGravity = c.writeGravity;
        old.initial.inheritVelocity = c.inherit;
        Stored stored = Store(old);
        StoredModules read;
        // A curve with value 3 stands in the field before the read. When the stored data has no
        // gravity value, the expected constant 0 therefore proves that the read replaced it.
        read.modules.initial.gravityModifier.Reset(kModeCurve, 3.0f);
        CheckedReadValue(stored, read);
        const ParticleSystemModules& m = read.modules;
        EXPECT_EQ(kModeScalar, m.initial.gravityModifier.minMaxState) << c.version;
        EXPECT_EQ(c.gravity, m.initial.gravityModifier.scalar) << c.version;
        EXPECT_EQ(c.inheritEnabled, m.inheritVelocity.enabled) << c.version;
        if (c.inheritEnabled)
            EXPECT_FLOAT_EQ(c.inherit, m.inheritVelocity.m_Curve.scalar);
        // The value is cleared once it has been handed on, also where it was 0 and enabled
        // nothing.
        EXPECT_EQ(0.0f, m.initial.m_LegacyInheritVelocity) << "used once";
    }
}

// Seed 1000 must give the streams of seeds 1000, 1367, 1734 and 2101. Only the state word w of
// each stream is compared.
TEST(InitialModuleTests, SeedsGiveFourStreams)
{
    ParticleSystemModules modules(kMemParticles);
    modules.initial.ResetSeed(1000);
    for (uint32_t k = 0; k < 4; ++k)
    {
        Random stream;
        stream.SetSeed(1000 + 367 * k);
        EXPECT_EQ(stream.w, modules.initial.m_Random.w[k]) << k;
    }
}
