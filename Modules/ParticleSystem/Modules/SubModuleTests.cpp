#include "Modules/ParticleSystem/Modules/SubModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // Wraps the module so that the store and read helpers see a plain default-constructible value;
    // its own Transfer adds no field or version, so the layout is the module's.
    struct StoredSub
    {
        SubModule module{kMemParticles};
        static const char* GetTypeString() { return "SubModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // An element as an older version stored it; the tree is built from a new element, so the
    // version is the layout's.
    struct OldEntry
    {
        // Static, so that it also holds for elements the helpers construct themselves; it must be
        // set before the data is stored.
        static int16_t version;
        // All five inherit bits are set, so each bit an upgrade clears shows in the result.
        int32_t properties = 0x1F;
        static const char* GetTypeString() { return "SubEmitterData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            PPtr<Object> emitter;
            transfer.Transfer(emitter, "emitter");
            // Stored as 2, which is kSubEmitterDeath, and not the default type, so a field that
            // was skipped on reading would be noticed.
            int32_t type = 2;
            transfer.Transfer(type, "type");
            transfer.Transfer(properties, "properties");
            float probability = 0.5f;
            transfer.Transfer(probability, "emitProbability");
        }
    };
    int16_t OldEntry::version = 1;

    // The module around the old entries. It stays at version 2, so the reader takes the list as it
    // is and only the version of the elements decides what changes.
    struct OldEntries
    {
        dynamic_array<OldEntry> entries{kMemParticles};
        static const char* GetTypeString() { return "SubModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(entries, "subEmitters");
            transfer.Align();
        }
    };

    // The first version's six references.
    struct Version1
    {
        // One instance ID per slot, in the order of the names below; 0 is a null reference, which
        // the reader skips.
        int32_t ids[6] = {};
        static const char* GetTypeString() { return "SubModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            const char* const names[6] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1", "subEmitterDeath",
                                          "subEmitterDeath1"};
            for (int i = 0; i < 6; ++i)
            {
                PPtr<ParticleSystem> reference(ids[i]);
                transfer.Transfer(reference, names[i]);
            }
        }
    };

    // A null child gives a null reference, the entry of a slot nobody filled.
    SubEmitterData Entry(ParticleSystem* child, int32_t type, int32_t properties = 0, float probability = 1.0f)
    {
        return SubEmitterData{PPtr<ParticleSystem>(child), type, properties, probability};
    }

    struct Collected
    {
        std::vector<ParticleSystem*> systems;
        std::vector<int32_t> properties;
        std::vector<float> probabilities;
        int32_t counts[kSubEmitterTypeCount] = {};
    };

    // Sizes the arrays by GetSubEmittersCount and then cuts them to the number written, so an
    // answer too small for CollectSubEmitters would make it write past them.
    Collected Collect(const SubModule& m)
    {
        Collected c;
        const size_t n = m.GetSubEmittersCount();
        c.systems.resize(n);
        c.properties.resize(n);
        c.probabilities.resize(n);
        const int32_t written = m.CollectSubEmitters(c.systems.data(), c.properties.data(), c.probabilities.data(), c.counts);
        c.systems.resize(size_t(written));
        c.properties.resize(size_t(written));
        c.probabilities.resize(size_t(written));
        return c;
    }
} // namespace

TEST(SubModuleTests, ResetEmptiesTheListAndKeepsItsStorage)
{
    SubModule m(kMemParticles);
    m.enabled = true;
    for (int i = 0; i < 5; ++i)
        m.subEmitters.push_back(SubEmitterData());
    // Taken while the list is full, to show that Reset gives none of the storage back.
    const size_t capacity = m.subEmitters.capacity();
    m.Reset();
    EXPECT_FALSE(m.enabled);
    EXPECT_TRUE(m.subEmitters.empty());
    EXPECT_EQ(capacity, m.subEmitters.capacity());
    // Growing again over the storage used before must give an entry with the declared defaults.
    m.subEmitters.resize_initialized(1);
    const SubEmitterData& fresh = m.subEmitters[0];
    EXPECT_TRUE(fresh.emitter.IsNull());
    EXPECT_EQ(kSubEmitterBirth, fresh.type);
    EXPECT_EQ(0, fresh.properties);
    EXPECT_EQ(1.0f, fresh.emitProbability);
}

// Each case pairs a stored type and probability with the values expected after reading: 7 falls to
// 4, -2 rises to 0, -1 and NaN become 0 and 2 becomes 1. The last case is in range and must come
// through unchanged.
TEST(SubModuleTests, StoredTypesAndProbabilitiesAreLimitedInBothReaders)
{
    StoredSub written;
    written.module.enabled = true;
    struct Case { int32_t type; float probability; int32_t wantType; float wantProbability; };
    const Case cases[] = {{7, -1.0f, 4, 0.0f}, {-2, 2.0f, 0, 1.0f}, {3, NAN, 3, 0.0f}, {1, 0.25f, 1, 0.25f}};
    // The IDs 47, 38, 43 and 41 are distinct and not zero, so the check below also shows that each
    // reference stayed with its own entry.
    for (const Case& c : cases)
        written.module.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(40 + c.type), c.type, 0x1F, c.probability});
    Stored stored = Store(written);
    // The same stored data goes through both readers, since each must apply the limits by itself.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredSub read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        ASSERT_EQ(4u, read.module.subEmitters.size()) << pass;
        for (size_t i = 0; i < 4; ++i)
        {
            const SubEmitterData& e = read.module.subEmitters[i];
            EXPECT_EQ(cases[i].wantType, e.type) << i;
            EXPECT_EQ(cases[i].wantProbability, e.emitProbability) << i;
            EXPECT_EQ(0x1F, e.properties) << "the current version keeps every bit";
            EXPECT_EQ(40 + cases[i].type, e.emitter.GetInstanceID());
        }
        EXPECT_TRUE(read.module.enabled);
    }
}

// Starting from 0x1F, version 1 loses bits 8 and 16 and gives 0x07, version 2 loses bit 16 and
// gives 0x0F, and version 3 keeps everything.
TEST(SubModuleTests, OlderEntriesLoseTheBitsTheirVersionHadNot)
{
    struct Case { int16_t version; int32_t want; };
    for (const Case& c : {Case{1, 0x07}, Case{2, 0x0F}, Case{3, 0x1F}})
    {
        OldEntries old;
        old.entries.resize_initialized(1);
        // Set before Store, which takes the version of the layout from it.
        OldEntry::version = c.version;
        Stored stored = Store(old);
        StoredSub read;
        CheckedReadValue(stored, read);
        ASSERT_EQ(1u, read.module.subEmitters.size());
        EXPECT_EQ(c.want, read.module.subEmitters[0].properties) << c.version;
        EXPECT_EQ(kSubEmitterDeath, read.module.subEmitters[0].type);
        EXPECT_EQ(0.5f, read.module.subEmitters[0].emitProbability);
    }
}

// The cases are one slot set, none set, and several set out of order. With none, one Birth entry
// with ID 0 is expected. In the last, slots 5, 0 and 3 come back in slot order, as Birth 10,
// Collision 11 and Death 12.
TEST(SubModuleTests, TheFirstVersionsReferencesBecomeEntries)
{
    struct Case { std::vector<std::pair<int, int32_t>> set; std::vector<std::pair<int32_t, int32_t>> want; };
    const Case cases[] = {
        {{{4, 77}}, {{kSubEmitterDeath, 77}}},
        {{}, {{kSubEmitterBirth, 0}}},
        {{{5, 12}, {0, 10}, {3, 11}}, {{kSubEmitterBirth, 10}, {kSubEmitterCollision, 11}, {kSubEmitterDeath, 12}}},
    };
    for (const Case& c : cases)
    {
        Version1 old;
        for (const auto& [slot, id] : c.set)
            old.ids[slot] = id;
        Stored stored = Store(old);
        StoredSub read;
        // An entry already in the module must be gone after the read; if it stayed, the sizes
        // compared below would differ.
        read.module.subEmitters.push_back(Entry(nullptr, kSubEmitterManual));
        CheckedReadValue(stored, read);
        const dynamic_array<SubEmitterData>& list = read.module.subEmitters;
        ASSERT_EQ(c.want.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(c.want[i].first, list[i].type) << i;
            EXPECT_EQ(c.want[i].second, list[i].emitter.GetInstanceID()) << i;
            EXPECT_EQ(0, list[i].properties);
            EXPECT_EQ(1.0f, list[i].emitProbability);
        }
    }
}

// Of the eight entries, the null one, the inactive one and the one whose ID belongs to no system
// drop out. Five remain, and the repeated Death entry of the same child leaves four.
TEST(SubModuleTests, CollectingKeepsLiveActiveChildrenByTypeThenInstanceOnce)
{
    ParticleTestScene scene;
    ParticleSystem& a = scene.Add();
    ParticleSystem& b = scene.Add();
    ParticleSystem& inactive = scene.Add();
    inactive.GetGameObject().SetActive(false);
    // Nothing here relies on IDs rising in the order of creation, so the two children are ranked
    // by their real IDs.
    ParticleSystem* low = a.GetInstanceID() < b.GetInstanceID() ? &a : &b;
    ParticleSystem* high = low == &a ? &b : &a;
    SubModule m(kMemParticles);
    m.enabled = true;
    // The higher ID goes in first, so list order and expected order differ and a missing sort
    // would fail the test.
    m.subEmitters.push_back(Entry(high, kSubEmitterDeath, 2, 0.5f));
    m.subEmitters.push_back(Entry(nullptr, kSubEmitterBirth));
    m.subEmitters.push_back(Entry(low, kSubEmitterDeath, 4, 0.25f));
    m.subEmitters.push_back(Entry(high, kSubEmitterBirth, 1, 1.0f));
    m.subEmitters.push_back(Entry(high, kSubEmitterDeath, 8, 0.75f));  // the same child and type again
    m.subEmitters.push_back(Entry(&inactive, kSubEmitterBirth));
    m.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(987654), kSubEmitterManual, 0, 1.0f});
    m.subEmitters.push_back(Entry(low, kSubEmitterManual, 16, 1.0f));
    const Collected c = Collect(m);
    // Birth holds high, Death holds low and then high, Manual holds low; the properties and
    // probabilities must have moved along with their systems.
    EXPECT_EQ((std::vector<ParticleSystem*>{high, low, high, low}), c.systems);
    EXPECT_EQ((std::vector<int32_t>{1, 4, 2, 16}), c.properties);
    EXPECT_EQ((std::vector<float>{1.0f, 0.25f, 0.5f, 1.0f}), c.probabilities);
    EXPECT_EQ(1, c.counts[kSubEmitterBirth]);
    EXPECT_EQ(0, c.counts[kSubEmitterCollision]);
    EXPECT_EQ(2, c.counts[kSubEmitterDeath]);
    EXPECT_EQ(0, c.counts[kSubEmitterTrigger]);
    EXPECT_EQ(1, c.counts[kSubEmitterManual]);

    ParticleSystem* only[8] = {};
    // Filled with nines so that a count left untouched by the call would show, both for the types
    // without children and when the module is disabled.
    int32_t counts[kSubEmitterTypeCount] = {9, 9, 9, 9, 9};
    EXPECT_EQ(4, m.CollectSubEmitters(only, nullptr, nullptr, counts)) << "the arrays of values may be left out";
    EXPECT_EQ(high, only[0]);
    m.enabled = false;
    EXPECT_EQ(0, m.CollectSubEmitters(only, nullptr, nullptr, counts));
    for (int32_t n : counts)
        EXPECT_EQ(0, n);
}

// The count is a size for arrays, not a number of usable children: a lone unresolved entry gives
// 0, but two give 2 although collecting then writes none.
TEST(SubModuleTests, UnresolvedEntriesCountAsTheArraysNeedThem)
{
    SubModule m(kMemParticles);
    m.enabled = true;
    EXPECT_EQ(0u, m.GetSubEmittersCount());
    m.subEmitters.push_back(SubEmitterData());
    EXPECT_EQ(0u, m.GetSubEmittersCount()) << "one unresolved entry";
    EXPECT_TRUE(Collect(m).systems.empty());
    m.subEmitters.push_back(SubEmitterData());
    EXPECT_EQ(2u, m.GetSubEmittersCount());
    EXPECT_TRUE(Collect(m).systems.empty()) << "only null references";
}

// The list is longer than the stack array of CollectSubEmitters: with 16 bytes for each kept entry
// 124 fit, so 300 take the temporary allocator.
TEST(SubModuleTests, LongListsCollectLikeShortOnes)
{
    ParticleTestScene scene;
    ParticleSystem* children[3] = {&scene.Add(), &scene.Add(), &scene.Add()};
    SubModule m(kMemParticles);
    m.enabled = true;
    // The remainders by 3 and by 2 together repeat every six entries, so the list holds six
    // distinct pairs of child and type, 50 times each, and collecting must bring it down to three
    // children per type.
    for (int i = 0; i < 300; ++i)
        m.subEmitters.push_back(Entry(children[i % 3], i % 2 == 0 ? kSubEmitterCollision : kSubEmitterTrigger));
    const Collected c = Collect(m);
    EXPECT_EQ(6u, c.systems.size());
    EXPECT_EQ(3, c.counts[kSubEmitterCollision]);
    EXPECT_EQ(3, c.counts[kSubEmitterTrigger]);
}
