/*
 * Tests the mixer constant from the builder through the flat block and the stream and back, mostly
 * on the one mixer that RichMixer describes. BuiltConstant packs a description and frees the block
 * at the end of its scope, and ExpectSameData compares two stored forms field by field. Other
 * tests pin the stored byte layout, the defaults of absent fields, the look-ups, and the refusal
 * of damaged data and oversized counts. Several expected numbers follow from the order of the
 * calls in RichMixer, so a change there has to be carried into the tests.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstantBuilder.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstantData.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // A mixer with every kind of record: two groups, a fader, a wet built-in unit with a
    // parameter, a send into a duck, two snapshots with a transition, two exposed names.
    AudioMixerConstantBuilder RichMixer()
    {
        // The call order gives parameters 0 and 1 to Master's volume and pitch, 2 and 3 to
        // Music's, 4 to the wet level and 5 to the unit's own value, six in all.
        AudioMixerConstantBuilder builder;
        const uint32_t master = builder.AddGroup("Master", -1, GUID(1, 2, 3, 4));
        const uint32_t music = builder.AddGroup("Music", int32_t(master), GUID(5, 6, 7, 8), -6.0f, 1.5f);
        builder.AddEffect(master, kMixerEffectFader, GUID(9, 0, 0, 1));
        const uint32_t gain = builder.AddEffect(music, 2, GUID(9, 0, 0, 2));
        builder.SetWetLevel(gain, -3.0f);
        builder.AddEffectParameter(gain, 0.25f);
        // Effects 0 to 3 are fader, gain, duck and send. The duck links back to effect 1 in Music,
        // and the send to effect 0 in Master, past the two effects of Music.
        const uint32_t duck = builder.AddEffect(music, kMixerEffectDuckVolume, GUID(9, 0, 0, 3));
        const uint32_t send = builder.AddEffect(master, kMixerEffectSend, GUID(9, 0, 0, 4));
        builder.SetSendTarget(send, duck);
        builder.Data().numSideChainBuffers = 1;
        // Added after the last parameter, so both snapshots start with the same six values.
        builder.AddSnapshot("Normal", GUID(7, 7, 7, 7));
        const uint32_t quiet = builder.AddSnapshot("Quiet", GUID(8, 8, 8, 8));
        // Parameter 0 is Master's volume: Quiet lowers it to -20 dB while Normal keeps 0 dB. The
        // transition set next belongs to the same parameter.
        builder.SetSnapshotValue(quiet, 0, -20.0f);
        builder.SetTransitionType(quiet, 0, 5);
        builder.AddPluginName("Echo");
        // The indices are Music's volume (2) and the gain unit's own parameter (5).
        EXPECT_TRUE(builder.Expose("MusicVolume", 2));
        EXPECT_TRUE(builder.Expose("Gain", 5));
        return builder;
    }

    // Compares bytes, so floats have to match bit for bit. T must have no padding, which is why
    // groups do not go through here.
    template<class T>
    void ExpectSameArray(const dynamic_array<T>& expected, const dynamic_array<T>& actual, const char* what)
    {
        // A failed ASSERT leaves only this helper, so the caller goes on with the remaining
        // arrays. It also keeps memcmp from reading past the shorter array.
        ASSERT_EQ(expected.size(), actual.size()) << what;
        if (!expected.empty())
        {
            EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(T))) << what;
        }
    }

    void ExpectSameData(const AudioMixerConstantData& expected, const AudioMixerConstantData& actual)
    {
        ASSERT_EQ(expected.groups.size(), actual.groups.size());
        for (size_t i = 0; i < expected.groups.size(); ++i)
        {
            // Compared by field, because the bytes behind the three flags are padding with no
            // defined value.
            const GroupConstant& a = expected.groups[i];
            const GroupConstant& b = actual.groups[i];
            EXPECT_EQ(a.parentConstantIndex, b.parentConstantIndex);
            EXPECT_EQ(a.volumeIndex, b.volumeIndex);
            EXPECT_EQ(a.pitchIndex, b.pitchIndex);
            EXPECT_EQ(a.sendIndex, b.sendIndex);
            EXPECT_EQ(a.mute, b.mute);
            EXPECT_EQ(a.solo, b.solo);
            EXPECT_EQ(a.bypassEffects, b.bypassEffects);
        }
        ExpectSameArray(expected.groupGUIDs, actual.groupGUIDs, "groupGUIDs");
        ASSERT_EQ(expected.effects.size(), actual.effects.size());
        for (size_t i = 0; i < expected.effects.size(); ++i)
        {
            const EffectConstantData& a = expected.effects[i];
            const EffectConstantData& b = actual.effects[i];
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.groupConstantIndex, b.groupConstantIndex);
            EXPECT_EQ(a.sendTargetEffectIndex, b.sendTargetEffectIndex);
            EXPECT_EQ(a.wetMixLevelIndex, b.wetMixLevelIndex);
            EXPECT_EQ(a.prevEffectIndex, b.prevEffectIndex);
            EXPECT_EQ(a.bypass, b.bypass);
            ExpectSameArray(a.parameterIndices, b.parameterIndices, "parameterIndices");
        }
        ExpectSameArray(expected.effectGUIDs, actual.effectGUIDs, "effectGUIDs");
        EXPECT_EQ(expected.numSideChainBuffers, actual.numSideChainBuffers);
        ASSERT_EQ(expected.snapshots.size(), actual.snapshots.size());
        for (size_t i = 0; i < expected.snapshots.size(); ++i)
        {
            EXPECT_EQ(expected.snapshots[i].nameHash, actual.snapshots[i].nameHash);
            ExpectSameArray(expected.snapshots[i].values, actual.snapshots[i].values, "values");
            ExpectSameArray(expected.snapshots[i].transitionTypes, actual.snapshots[i].transitionTypes, "transitionTypes");
            ExpectSameArray(expected.snapshots[i].transitionIndices, actual.snapshots[i].transitionIndices, "transitionIndices");
        }
        ExpectSameArray(expected.snapshotGUIDs, actual.snapshotGUIDs, "snapshotGUIDs");
        ExpectSameArray(expected.groupNameBuffer, actual.groupNameBuffer, "groupNameBuffer");
        ExpectSameArray(expected.snapshotNameBuffer, actual.snapshotNameBuffer, "snapshotNameBuffer");
        ExpectSameArray(expected.pluginEffectNameBuffer, actual.pluginEffectNameBuffer, "pluginEffectNameBuffer");
        ExpectSameArray(expected.exposedParameterNames, actual.exposedParameterNames, "exposedParameterNames");
        ExpectSameArray(expected.exposedParameterIndices, actual.exposedParameterIndices, "exposedParameterIndices");
    }

    // Copies the word out instead of casting the pointer, so the offset needs no alignment. The
    // word is read in the host's byte order.
    uint32_t WordAt(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        uint32_t word = 0;
        std::memcpy(&word, bytes.data() + offset, 4);
        return word;
    }

    // An effect as a layout that has no "prevEffectIndex".
    struct EffectWithoutPrevious
    {
        // Each value differs from the default in EffectConstantData, so the test can tell a field
        // that was read from one left alone.
        int32_t type = -2;
        uint32_t groupConstantIndex = 0;
        uint32_t sendTargetEffectIndex = 3;
        uint32_t wetMixLevelIndex = 4;
        bool bypass = true;
        dynamic_array<uint32_t> parameterIndices { kMemAudio };

        // Gives the same type name as EffectConstantData, so the two layouts differ only in the
        // absent field.
        static const char* GetTypeString() { return "EffectConstant"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(type, "type");
            transfer.Transfer(groupConstantIndex, "groupConstantIndex");
            transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
            transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
            transfer.Transfer(bypass, "bypass");
            transfer.Align();
            transfer.Transfer(parameterIndices, "parameterIndices");
        }
    };

    struct BuiltConstant
    {
        audio::memory::HeapAllocator allocator { kMemAudio };
        AudioMixerConstant* constant = nullptr;
        const char* error = nullptr;
        // Built in the body, after the members have their initial values. In the initializer list
        // the build would run before error is initialized, and its message would then be
        // overwritten with null.
        explicit BuiltConstant(const AudioMixerConstantData& data) { constant = BuildAudioMixerConstant(data, allocator, &error); }
        ~BuiltConstant() { FreeAudioMixerConstant(constant, allocator); }
    };
}

TEST(AudioMixerConstantTests, RoundTripThroughTheBlockAndBothReaders)
{
    AudioMixerConstantBuilder builder = RichMixer();
    BuiltConstant built(builder.Data());
    // BuiltConstant does not report a failed build itself, so a test that reads the block has to
    // stop here first.
    ASSERT_NE(nullptr, built.constant) << built.error;

    // The block holds the data and moves whole: a copy elsewhere reads the same.
    AudioMixerConstantData unpacked;
    // Undoes the packing without the stream, so a difference found here comes from building or
    // unpacking alone.
    UnpackAudioMixerConstant(*built.constant, unpacked);
    ExpectSameData(builder.Data(), unpacked);
    // 64-bit elements give the copy the alignment that the block's offsets need. The division
    // rounds down, and the extra element makes up for any remainder.
    std::vector<uint64_t> moved(size_t(built.constant->blockSize / 8 + 1));
    std::memcpy(moved.data(), built.constant, size_t(built.constant->blockSize));
    const AudioMixerConstant& copy = *reinterpret_cast<const AudioMixerConstant*>(moved.data());
    const char* error = nullptr;
    // The copy lies at another address, so its arrays are found inside it only if the offsets are
    // relative.
    EXPECT_TRUE(CheckAudioMixerConstant(copy, &error)) << error;
    AudioMixerConstantData fromCopy;
    UnpackAudioMixerConstant(copy, fromCopy);
    ExpectSameData(builder.Data(), fromCopy);
    // Finds the name through the copy's own groupNameBuffer: entry 1 follows "Master" and its
    // terminator.
    EXPECT_STREQ("Music", GetMixerGroupName(copy, 1));

    // Both readers start from the same stored bytes, and each result is compared with the
    // builder's data, not with the other reader's.
    Stored stored = Store(unpacked);
    AudioMixerConstantData streamed;
    StreamReadValue(stored, streamed);
    ExpectSameData(builder.Data(), streamed);
    AudioMixerConstantData checked;
    CheckedReadValue(stored, checked);
    ExpectSameData(builder.Data(), checked);
}

TEST(AudioMixerConstantTests, StoredLayoutOfCountsNamesAndPadding)
{
    // Eleven counts and the side-chain scalar, each name buffer padded (nothing to pad at 0).
    AudioMixerConstantData empty;
    // Twelve words of 4 bytes make 48. An empty array is stored as its count alone, and aligning
    // at a multiple of 4 adds nothing.
    Stored stored = Store(empty);
    ASSERT_EQ(48u, stored.bytes.size());
    for (size_t offset = 0; offset < 48; offset += 4)
        EXPECT_EQ(0u, WordAt(stored.bytes, offset)) << offset;

    // A 5-byte group name buffer: its count, its bytes, 3 bytes of padding.
    AudioMixerConstantData named;
    const char name[] = "Main";
    // sizeof counts the terminator, so 5 bytes go in, as they do when the builder adds a name.
    named.groupNameBuffer.insert(named.groupNameBuffer.end(), name, name + sizeof(name));
    Stored withName = Store(named);
    ASSERT_EQ(48u + 8u, withName.bytes.size());
    // Seven words come first, so the count is at byte 28, the name at 32 to 36, the padding at 37
    // to 39 and the next count at 40.
    const size_t at = 7 * 4; // groups, GUIDs, effects, GUIDs, scalar, snapshots, GUIDs
    EXPECT_EQ(5u, WordAt(withName.bytes, at));
    // Comparing 5 bytes includes the terminator.
    EXPECT_EQ(0, std::memcmp(withName.bytes.data() + at + 4, "Main", 5));
    for (size_t i = at + 9; i < at + 12; ++i)
        EXPECT_EQ(0, withName.bytes[i]) << i;
    EXPECT_EQ(0u, WordAt(withName.bytes, at + 12)) << "the snapshot names follow the padding";
}

TEST(AudioMixerConstantTests, CheckedReadKeepsDefaultsOfFieldsTheStoredLayoutLacks)
{
    // A read by position would go wrong here: the word with the bypass flag would land in
    // prevEffectIndex, and bypass would be taken from the array's count.
    EffectWithoutPrevious old;
    Stored stored = Store(old);
    EffectConstantData read;
    CheckedReadValue(stored, read);
    EXPECT_EQ(-2, read.type);
    EXPECT_EQ(3u, read.sendTargetEffectIndex);
    EXPECT_EQ(4u, read.wetMixLevelIndex);
    EXPECT_TRUE(read.bypass);
    // The stored layout has no value for this field, so the initializer of EffectConstantData has
    // to survive the read.
    EXPECT_EQ(kMixerNoIndex, read.prevEffectIndex);
}

TEST(AudioMixerConstantTests, LoadedSnapshotsUseTheLinearDefaultTransition)
{
    AudioMixerConstantBuilder builder = RichMixer();
    // Goes through the stream, so the block is built from loaded data as it is for a mixer asset.
    Stored stored = Store(builder.Data());
    AudioMixerConstantData read;
    StreamReadValue(stored, read);
    BuiltConstant built(read);
    ASSERT_NE(nullptr, built.constant) << built.error;
    // Includes Quiet, whose listed transition of type 5 applies to parameter 0 only and must not
    // change the default.
    for (uint32_t i = 0; i < built.constant->numSnapshots; ++i)
        EXPECT_EQ(0, built.constant->snapshots[i].defaultTransitionType);
}

TEST(AudioMixerConstantTests, LookupsByGUIDAndNameHash)
{
    // The CRC-32 check value of "123456789" (ISO 3309 / zlib).
    EXPECT_EQ(0xCBF43926u, MixerNameHash("123456789"));
    AudioMixerConstantBuilder builder = RichMixer();
    BuiltConstant built(builder.Data());
    ASSERT_NE(nullptr, built.constant) << built.error;
    const AudioMixerConstant& c = *built.constant;
    EXPECT_EQ(1, FindGroupByGUID(c, GUID(5, 6, 7, 8)));
    // Differs from Music's GUID in the last part only, so a comparison that stopped early would
    // find a match.
    EXPECT_EQ(-1, FindGroupByGUID(c, GUID(5, 6, 7, 9)));
    EXPECT_EQ(1, FindSnapshotByName(c, "Quiet"));
    // Names are matched by hash, so a difference in case alone makes another name.
    EXPECT_EQ(-1, FindSnapshotByName(c, "quiet"));
    // The result is the position in the exposed list, here 1, and not the parameter index 5 stored
    // at that position.
    EXPECT_EQ(1, FindExposedParameter(c, "Gain"));
    // "Volume" is only the end of the exposed "MusicVolume", and a partial name does not match.
    EXPECT_EQ(-1, FindExposedParameter(c, "Volume"));
    EXPECT_STREQ("Echo", GetMixerPluginEffectName(c, 0));
    // The buffer holds one entry, so entry 1 is past its end and gives an empty string.
    EXPECT_STREQ("", GetMixerPluginEffectName(c, 1));
    EXPECT_EQ(uint32_t(builder.Data().snapshots[0].values.size()), GetMixerParameterCount(c));
}

TEST(AudioMixerConstantTests, RefusesDataThatWouldReadOrIndexPastItsArrays)
{
    // Each case pairs a message with a function that spoils one thing in a valid mixer. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case
    {
        const char* what;
        void (*damage)(AudioMixerConstantData& data);
    };
    const Case cases[] = {
        { "a pair with different counts", [](AudioMixerConstantData& d) { d.groupGUIDs.push_back(GUID()); } },
        { "exposed names without indices", [](AudioMixerConstantData& d) { d.exposedParameterIndices.pop_back(); } },
        { "a transition without its index", [](AudioMixerConstantData& d) { d.snapshots[1].transitionIndices.clear(); } },
        { "a parent loop", [](AudioMixerConstantData& d) {
             // Groups 1 and 2 become each other's parent. Both indices are in range, so only
             // following the parents shows that neither group reaches the master.
             d.groups.push_back(d.groups[1]);
             d.groupGUIDs.push_back(GUID());
             d.groups[1].parentConstantIndex = 2;
             d.groups[2].parentConstantIndex = 1;
         } },
        { "a group past the groups", [](AudioMixerConstantData& d) { d.effects[0].groupConstantIndex = 7; } },
        { "a parameter past the values", [](AudioMixerConstantData& d) { d.effects[1].parameterIndices.push_back(999); } },
        { "snapshots of different sizes", [](AudioMixerConstantData& d) { d.snapshots[1].values.push_back(1.0f); } },
        { "an exposed index past the values", [](AudioMixerConstantData& d) { d.exposedParameterIndices[0] = 99; } },
    };
    for (const Case& c : cases)
    {
        // A fresh mixer for each case, so the damage does not add up and a refusal belongs to the
        // case named in the message.
        AudioMixerConstantBuilder builder = RichMixer();
        c.damage(builder.Data());
        BuiltConstant built(builder.Data());
        // The first three cases fail on unequal counts before anything is allocated; the others
        // are packed first and refused by the check of the finished block.
        EXPECT_EQ(nullptr, built.constant) << c.what;
        EXPECT_NE(nullptr, built.error) << c.what;
    }

    // An offset pointing outside the block.
    AudioMixerConstantBuilder builder = RichMixer();
    BuiltConstant built(builder.Data());
    ASSERT_NE(nullptr, built.constant);
    const int64_t offset = built.constant->snapshots[1].values.offset;
    // The offset counts from the field itself, which already lies inside the block, so adding the
    // whole block size reaches past its end.
    built.constant->snapshots[1].values.offset = int64_t(built.constant->blockSize);
    const char* error = nullptr;
    EXPECT_FALSE(CheckAudioMixerConstant(*built.constant, &error));
    EXPECT_STREQ("a snapshot's arrays lie outside the constant's block", error);
    // With the old offset back the same block passes, which shows that this offset alone caused
    // the refusal.
    built.constant->snapshots[1].values.offset = offset;
    EXPECT_TRUE(CheckAudioMixerConstant(*built.constant, &error));
}

TEST(AudioMixerConstantTests, ACountAboveTheBytesLeftFailsTheStreamRead)
{
    AudioMixerConstantBuilder builder = RichMixer();
    Stored stored = Store(builder.Data());
    // The groups' count claims more records than the bytes hold.
    const uint32_t huge = 0x10000000u;
    // The groups are the first field, so their count is the first word. 0x10000000 groups of 20
    // bytes would need over 5 billion bytes.
    std::memcpy(stored.bytes.data(), &huge, 4);
    TestLogCapture log;
    MemoryCacheReader source(stored.bytes);
    BinaryStreamRead reader(0, kMemDefault);
    reader.InitRead(source, 0, stored.bytes.size());
    AudioMixerConstantData read;
    // Transfer returns nothing, so the failure has to be asked of the reader afterwards.
    read.Transfer(reader);
    EXPECT_TRUE(reader.GetCachedReader().HasFailed());
    // The refused count must not leave records behind: the array stays empty instead of growing to
    // the claimed size.
    EXPECT_TRUE(read.groups.empty());
    reader.GetCachedReader().End();
}
