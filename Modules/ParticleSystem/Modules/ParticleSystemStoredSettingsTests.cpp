#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"

#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // The main settings and the module list as a system stores them, at version 6.
    struct StoredSystem
    {
        ParticleSystemReadOnlyState state{kMemParticles};
        ParticleSystemModules modules{kMemParticles};
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Sets the version of the root node, which the type tree test reads back as 6.
            transfer.SetVersion(6);
            state.Transfer(transfer);
            modules.Transfer(transfer);
        }
    };

    struct SettingsOnly
    {
        // With no modules behind it, the state's last field ends the record, so the seed can be
        // found four bytes from the end without counting offsets.
        ParticleSystemReadOnlyState state{kMemParticles};
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(6);
            state.Transfer(transfer);
        }
    };

    // The fields older versions stored differently, at a chosen version.
    struct OldLayout
    {
        // Selects which fields are written: startDelay as a plain float only up to version 1,
        // scalingMode only from version 2. There is no autoRandomSeed node at any version, so a
        // reader keeps its own flag unless a conversion sets it.
        int16_t version = 1;
        float startDelay = 0.0f;
        bool moveWithTransform = true;
        int32_t scalingMode = 0;
        int32_t randomSeed = 0;
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            if (version <= 1)
                transfer.Transfer(startDelay, "startDelay");
            // Written as a bool, which is the form the reader expects up to version 4.
            transfer.Transfer(moveWithTransform, "moveWithTransform");
            transfer.Align();
            if (version >= 2)
                transfer.Transfer(scalingMode, "scalingMode");
            transfer.Transfer(randomSeed, "randomSeed");
        }
    };

    // The same layout with the trail module's node left out.
    struct WithoutTrail
    {
        StoredSystem system;
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(6);
            system.state.Transfer(transfer);
            // The walk supplies each module with its node name, so leaving one out by name keeps
            // the order of the rest.
            system.modules.ForEachInStoredOrder([&](auto& module, const char* name) {
                if (std::strcmp(name, "TrailModule") != 0)
                    transfer.Transfer(module, name);
            });
        }
    };

    // T decides how many bytes are overwritten, which is why callers spell out int32_t or a float
    // literal. There is no bounds check: offset plus sizeof(T) must lie within the stored bytes.
    template<class T>
    void Poke(Stored& stored, size_t offset, T value)
    {
        std::memcpy(stored.bytes.data() + offset, &value, sizeof(T));
    }

    // Looks at direct children only. With no match it returns a null iterator, so test IsNull
    // before using a node that may be absent.
    const TypeTreeIterator FindChild(const TypeTreeIterator& parent, const char* name)
    {
        for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
            if (std::string(child.Name()) == name)
                return child;
        return TypeTreeIterator();
    }
}

TEST(ParticleSystemStoredSettingsTests, ReadsKeepEveryFieldInItsRange)
{
    // Bytes in the stream order: the five numbers from 0, the loop range at 20 and 24.
    StoredSystem written;
    Stored stored = Store(written);
    Poke(stored, 0, 0.0f);          // lengthInSec -> 0.05
    Poke(stored, 4, -1.0f);         // simulationSpeed -> 0
    Poke(stored, 8, int32_t(7));    // stopAction -> 3
    Poke(stored, 12, int32_t(-4));  // cullingMode -> 0
    Poke(stored, 16, int32_t(9));   // ringBufferMode -> 2
    Poke(stored, 20, -0.5f);
    Poke(stored, 24, 2.0f);
    // Both readers get the same bytes, since clamping must not depend on which one ran.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredSystem read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(0.05f, read.state.lengthInSec) << pass;
        EXPECT_EQ(0.0f, read.state.simulationSpeed);
        EXPECT_EQ(3, read.state.stopAction);
        EXPECT_EQ(0, read.state.cullingMode);
        EXPECT_EQ(2, read.state.ringBufferMode);
        EXPECT_EQ(0.0f, read.state.ringBufferLoopRange.x);
        EXPECT_EQ(1.0f, read.state.ringBufferLoopRange.y);
    }
    // A second round for the upper bound of the length and for NaN, which fails every ordered
    // comparison and so has to land on the lower bound.
    Poke(stored, 0, 1e6f);
    Poke(stored, 4, __builtin_nanf(""));
    StoredSystem read;
    StreamReadValue(stored, read);
    EXPECT_EQ(100000.0f, read.state.lengthInSec);
    EXPECT_EQ(0.0f, read.state.simulationSpeed) << "NaN is inside nothing";
}

TEST(ParticleSystemStoredSettingsTests, AnAutomaticSeedIsStoredAsZeroAndNotRead)
{
    StoredSystem written;
    written.state.randomSeed = 1234;
    written.state.autoRandomSeed = true;
    Stored stored = Store(written);
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredSystem read;
        // 99 differs from both the stored 0 and the writer's 1234, so the expectation fails if
        // either reaches the seed.
        read.state.randomSeed = 99;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(99u, read.state.randomSeed) << "the seed in memory stays";
        EXPECT_TRUE(read.state.autoRandomSeed);
    }
    // The seed is the main settings' last field.
    SettingsOnly settings;
    settings.state.randomSeed = 1234;
    Stored automatic = Store(settings);
    uint32_t seed;
    std::memcpy(&seed, automatic.bytes.data() + automatic.bytes.size() - 4, 4);
    EXPECT_EQ(0u, seed);
    EXPECT_EQ(1234u, settings.state.randomSeed) << "written as 0, kept in memory";
    // Switching the automatic seed off is the only change, so the last four bytes must go from 0
    // to 1234.
    settings.state.autoRandomSeed = false;
    Stored manual = Store(settings);
    std::memcpy(&seed, manual.bytes.data() + manual.bytes.size() - 4, 4);
    EXPECT_EQ(1234u, seed);
    StoredSystem read;
    // The same written system still holds 1234; now that the flag is stored as false, the reader
    // takes the seed over its own 0.
    written.state.autoRandomSeed = false;
    Stored both = Store(written);
    StreamReadValue(both, read);
    EXPECT_EQ(1234u, read.state.randomSeed);
}

TEST(ParticleSystemStoredSettingsTests, OlderVersionsConvert)
{
    // The expected numbers are enum values: for the move, 0 is local and 1 is world; for scaling,
    // 0 is hierarchy and 2 is shape.
    struct Case { int16_t version; bool moveWithTransform; int32_t seed; int32_t moveExpected; int32_t scalingExpected; bool autoExpected; };
    const Case cases[] = {
        {1, true, 0, 0, 2, true},     // version 1: scaling mode 2 whatever the file holds
        {3, false, 42, 1, 0, false},  // version 3: a seed of 42 is a manual seed
        {3, true, 0, 0, 0, true},
        {4, true, 7, 0, 0, true},     // version 4: the seed is read only when not automatic
    };
    for (const Case& c : cases)
    {
        // scalingMode stays 0 here while the reader's default is 1, so an expected 0 at versions 3
        // and 4 shows that the field was really read.
        OldLayout old;
        old.version = c.version;
        old.startDelay = 2.5f;
        old.moveWithTransform = c.moveWithTransform;
        old.randomSeed = c.seed;
        Stored stored = Store(old);
        StoredSystem read;
        // A non-zero start value makes a stored seed of 0 visible: after a read at version 3 or
        // lower the seed must be 0, not 5.
        read.state.randomSeed = 5;
        CheckedReadValue(stored, read);
        EXPECT_EQ(c.moveExpected, read.state.moveWithTransform) << c.version;
        EXPECT_EQ(c.scalingExpected, read.state.scalingMode) << c.version;
        EXPECT_EQ(c.autoExpected, read.state.autoRandomSeed) << c.version;
        // In the version 4 case the flag has no node and keeps its default of true, so the stored
        // 7 is ignored and there is no seed to compare.
        if (c.version <= 3)
            EXPECT_EQ(uint32_t(c.seed), read.state.randomSeed) << c.version;
        // Only version 1 writes the delay in this layout; for the other cases the node is absent.
        if (c.version == 1)
        {
            EXPECT_EQ(kModeScalar, read.state.startDelay.minMaxState);
            EXPECT_EQ(2.5f, read.state.startDelay.scalar) << "a plain float delay";
        }
    }
}

TEST(ParticleSystemStoredSettingsTests, TheTypeTreeAndAbsentModules)
{
    StoredSystem written;
    Stored stored = Store(written);
    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_EQ(6, root.GetNode().m_Version);
    // These are the three fields that Transfer follows with an Align call. "looping" has none
    // after it and serves as the counterexample.
    for (const char* aligned : {"useRigidbodyForVelocity", "startDelay", "moveWithTransform"})
        EXPECT_NE(0u, FindChild(root, aligned).GetNode().m_MetaFlag & 0x4000) << aligned;
    EXPECT_EQ(0u, FindChild(root, "looping").GetNode().m_MetaFlag & 0x4000);
    const TypeTreeIterator range = FindChild(root, "ringBufferLoopRange");
    EXPECT_NE(0u, range.GetNode().m_MetaFlag & 0x200000);
    // The first child must lack the flag: it belongs to the range's own node and not to its x.
    EXPECT_EQ(0u, range.Children().GetNode().m_MetaFlag & 0x200000);
    // In memory the seed is a uint32_t, but it is transferred through an int32_t, and that is the
    // type the tree records.
    EXPECT_EQ(std::string("int"), FindChild(root, "randomSeed").Type());
    const TypeTreeIterator trail = FindChild(root, "TrailModule");
    ASSERT_FALSE(trail.IsNull());
    EXPECT_EQ(std::string("TrailModule"), trail.Type());
    EXPECT_EQ(std::string("TrailModule"), std::string(FindChild(root, "LightsModule").Next().Name())) << "stored after the lights";

    // Without the trail module's node: it keeps its values, and the custom data after it reads.
    WithoutTrail source;
    // A value placed after the gap, to show that the reader finds its way past the missing node.
    source.system.modules.customData.enabled = true;
    source.system.modules.trail.enabled = false;
    Stored partial = Store(source);
    StoredSystem read;
    // Set to the opposite of the source's value, so that keeping it can be told apart from reading
    // it.
    read.modules.trail.enabled = true;
    CheckedReadValue(partial, read);
    EXPECT_TRUE(read.modules.trail.enabled) << "an absent module keeps its values";
    EXPECT_TRUE(read.modules.customData.enabled) << "and the read goes on";
}

TEST(ParticleSystemStoredSettingsTests, HostileBytesLoadInRange)
{
    StoredSystem written;
    Stored stored = Store(written);
    // Any byte in each of the six flags (stream offsets 28 to 33) reads as a bool.
    for (size_t offset = 28; offset < 34; ++offset)
    {
        // A fresh copy for each offset, so only one flag byte is altered at a time.
        Stored copy = stored;
        copy.bytes[offset] = 0x7F;
        StoredSystem read;
        StreamReadValue(copy, read);
        // Listed in stream order, so offset - 28 picks the flag whose byte was changed: offset 30
        // is playOnAwake.
        const bool flags[] = {read.state.looping, read.state.prewarm, read.state.playOnAwake, read.state.useUnscaledTime,
                              read.state.autoRandomSeed, read.state.useRigidbodyForVelocity};
        EXPECT_TRUE(flags[offset - 28]) << offset;
    }
    // Truncated records (the last cut takes the last module's flag): the reader fails, the fields
    // it reached stay in range.
    for (size_t size : {size_t(0), size_t(3), size_t(30), stored.bytes.size() / 2, stored.bytes.size() - 4})
    {
        dynamic_array<uint8_t> cut(kMemDefault);
        cut.assign_external(stored.bytes.data(), stored.bytes.data() + size);
        dynamic_array<uint8_t> owned(cut);
        MemoryCacheReader source(owned);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, owned.size());
        StoredSystem read;
        // Transfer is called directly, so the test still holds the reader and can ask it about the
        // failure. Transfer does not stop early when a read fails, so Clamp still runs on whatever
        // the fields hold.
        read.Transfer(reader);
        EXPECT_TRUE(reader.GetCachedReader().HasFailed()) << size;
        reader.GetCachedReader().End();
        EXPECT_GE(read.state.lengthInSec, 0.05f) << size;
        // The cast turns a negative value into a very large one, so this single comparison checks
        // both ends of the range.
        EXPECT_LE(uint32_t(read.state.stopAction), 3u) << size;
    }
}

namespace
{
    // The custom data module's node moved to the front of the module list.
    struct CustomDataFirst
    {
        StoredSystem system;
        static const char* GetTypeString() { return "ParticleSystem"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(6);
            system.state.Transfer(transfer);
            // Written by hand ahead of the walk, which then skips the same name so that the node
            // appears only once.
            transfer.Transfer(system.modules.customData, "CustomDataModule");
            system.modules.ForEachInStoredOrder([&](auto& module, const char* name) {
                if (std::strcmp(name, "CustomDataModule") != 0)
                    transfer.Transfer(module, name);
            });
        }
    };
}

TEST(ParticleSystemStoredSettingsTests, TheCheckedReadFindsModulesByNameInAnyOrder)
{
    CustomDataFirst source;
    source.system.modules.customData.enabled = true;
    source.system.modules.noise.enabled = true;
    source.system.modules.shape.enabled = false;
    Stored stored = Store(source);
    StoredSystem read;
    // Only the checked reader is used, because the stream reader takes fields by position and
    // would read this order into the wrong modules.
    CheckedReadValue(stored, read);
    EXPECT_TRUE(read.modules.customData.enabled);
    EXPECT_TRUE(read.modules.noise.enabled);
    // The shape module is stored as off among modules stored as on, so a mix-up between neighbours
    // would show.
    EXPECT_FALSE(read.modules.shape.enabled);
    EXPECT_TRUE(read.modules.initial.enabled);
}
