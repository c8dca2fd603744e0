// Probe coefficients and 8-bit colours in every transfer kind: the stored names with their space,
// records of other layouts, the other byte order and arrays of records.

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    // Float i becomes offset + i * 0.25, so Numbered(1.0f) runs from 1.0 to 7.5 and
    // Numbered(-50.0f) from -50.0 to -43.5. Quarter steps are exact in a float, which lets the
    // tests compare bytes, and no two floats of a record are equal, so a coefficient read into the
    // wrong slot shows up.
    SphericalHarmonicsL2 Numbered(float offset)
    {
        SphericalHarmonicsL2 sh;
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            sh.GetPtr()[i] = offset + float(i) * 0.25f;
        return sh;
    }

    struct Probe
    {
        SphericalHarmonicsL2 sh = Numbered(1.0f);
        static const char* GetTypeString() { return "Probe"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(sh, "m_SH"); }
    };

    // How OtherRecord stores: float `index` under `name` (null: absent), every float as "double"
    // or as "float". The type-tree walk sees a default element too, so the layout is shared.
    struct OtherLayout
    {
        // -1 matches no float, so a default layout stores all 27 under their usual names.
        int index = -1;
        const char* name = nullptr;
        bool asDouble = false;
    };
    // Transfer takes no layout argument, so the layout reaches OtherRecord through this global.
    // Set it before Store and reset it afterwards, or later stores of OtherRecord inherit the
    // change.
    OtherLayout g_Layout;

    // A stored record of another layout: each float under its name but the one the layout
    // changes, with the values 100 + i.
    struct OtherRecord
    {
        // Holds no data: Transfer makes the values up in locals, so this type is only good for
        // storing. Anything read into it would be lost.
        static const char* GetTypeString() { return "OtherRecord"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            for (int i = 0; i < 27; ++i)
            {
                const char* name = i == g_Layout.index ? g_Layout.name : kSphericalHarmonicsFieldNames[i];
                if (name == nullptr)
                    continue;
                float f = 100.0f + float(i);
                double d = 100.0 + i;
                if (g_Layout.asDouble)
                    transfer.Transfer(d, name);
                else
                    transfer.Transfer(f, name);
            }
        }
    };

    struct StoredOther
    {
        // Type string and field name repeat those of Probe, so the stored record differs from what
        // Probe expects only from m_SH downwards.
        OtherRecord sh;
        static const char* GetTypeString() { return "Probe"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(sh, "m_SH"); }
    };

    struct Probes
    {
        dynamic_array<SphericalHarmonicsL2> probes;
        static const char* GetTypeString() { return "Probes"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(probes, "m_Probes"); }
    };

    // Pairs with Probes as StoredOther does with Probe: same outer type and field name, but
    // another element type in the array.
    struct StoredOtherProbes
    {
        dynamic_array<OtherRecord> probes;
        static const char* GetTypeString() { return "Probes"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(probes, "m_Probes"); }
    };

    struct Color32Holder
    {
        ColorRGBA32 color {1, 2, 3, 4};
        static const char* GetTypeString() { return "Color32Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(color, "m_Color"); }
    };

    // Reads stored bytes through SafeBinaryRead with the swap flag. The Base field has to be open
    // before value.Transfer looks up its members and closed after it, and the failure check comes
    // before End finishes the read.
    template<class T>
    void SwappedReadValue(Stored& stored, T& value)
    {
        MemoryCacheReader source(stored.bytes);
        SafeBinaryRead reader;
        reader.Start(stored.tree.Root(), 0, stored.bytes.size(), kSwapEndianess, kMemDefault).InitRead(source, 0, stored.bytes.size());
        reader.OpenField("Base", T::GetTypeString(), nullptr, true);
        value.Transfer(reader);
        reader.CloseField();
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.End();
    }

}

TEST(SphericalHarmonicsTransferTests, TypeTreeHasTwentySevenFloatsWithTheSpaceKept)
{
    Probe probe;
    Stored stored = Store(probe);
    // The first child of the root is m_SH, the one field Probe transfers.
    const TypeTreeIterator sh = stored.tree.Root().Children();
    EXPECT_STREQ("SphericalHarmonicsL2", sh.Type());
    EXPECT_EQ(1, sh.GetNode().m_Version);
    // 27 floats of 4 bytes each, with no padding.
    EXPECT_EQ(108, sh.GetNode().m_ByteSize);
    int i = 0;
    for (TypeTreeIterator field = sh.Children(); !field.IsNull(); field = field.Next(), ++i)
    {
        // Six characters and the terminator fit: %2d pads 5 to "sh[ 5]", while 13 gives "sh[13]".
        char expected[8];
        std::snprintf(expected, sizeof(expected), "sh[%2d]", i);
        EXPECT_STREQ(expected, field.Name());
        EXPECT_STREQ("float", field.Type());
        EXPECT_EQ(4, field.GetNode().m_ByteSize);
        EXPECT_EQ(0u, field.GetNode().m_MetaFlag);
    }
    EXPECT_EQ(27, i);
    EXPECT_STREQ("sh[ 5]", kSphericalHarmonicsFieldNames[5]);
    ASSERT_EQ(108u, stored.bytes.size());
    // The stored form is the in-memory float array byte for byte, in the same order.
    EXPECT_EQ(0, std::memcmp(stored.bytes.data(), probe.sh.GetPtr(), 108));
}

TEST(SphericalHarmonicsTransferTests, StreamAndCheckedReadsGiveTheWrittenFloats)
{
    Probe written;
    Stored stored = Store(written);
    for (const bool checked : {false, true})
    {
        Probe read;
        // Starting values differ from the written ones at every index, so a float the read skips
        // fails the comparison.
        read.sh = Numbered(-50.0f);
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        EXPECT_EQ(0, std::memcmp(written.sh.GetPtr(), read.sh.GetPtr(), 108)) << "checked " << checked;
    }
    // The other byte order: every 4-byte field reversed, read with the swap flag.
    Stored swapped = Store(written);
    // Works because the record is nothing but 4-byte floats: 1.0f stored as 00 00 80 3F becomes 3F
    // 80 00 00. A field of another width would need its own step.
    for (size_t at = 0; at < swapped.bytes.size(); at += 4)
        std::reverse(swapped.bytes.begin() + at, swapped.bytes.begin() + at + 4);
    Probe read;
    read.sh = Numbered(-50.0f);
    SwappedReadValue(swapped, read);
    EXPECT_EQ(0, std::memcmp(written.sh.GetPtr(), read.sh.GetPtr(), 108));
}

// Records of other layouts: each float whose field is found under its exact name is read (a
// "double" through the reader's conversion); the others keep their values.
TEST(SphericalHarmonicsTransferTests, CheckedReadOfOtherLayouts)
{
    struct Row
    {
        const char* what;
        int index;            // the field changed
        const char* name;     // its stored name (null: absent)
        bool asDouble;
        bool indexKept;       // float `index` keeps its old value
    };
    // In the second row the lookup of "sh[ 5]" misses "sh[5]", so float 5 stays at -48.75. The
    // third row keeps the usual name of float 3, so only the type changes, and it does so for all
    // 27 floats, not just that one.
    const Row rows[] = {
        {"missing sh[13]", 13, nullptr, false, true},
        {"sh[5] without the space", 5, "sh[5]", false, true},
        {"stored as double", 3, "sh[ 3]", true, false},
    };
    for (const Row& row : rows)
    {
        g_Layout = OtherLayout { row.index, row.name, row.asDouble };
        StoredOther other;
        Stored stored = Store(other);
        // Reset straight after storing; the read takes its layout from the stored type tree, not
        // from this global.
        g_Layout = OtherLayout {};
        Probe read;
        read.sh = Numbered(-50.0f);
        const SphericalHarmonicsL2 before = read.sh;
        CheckedReadValue(stored, read);
        for (int i = 0; i < 27; ++i)
        {
            // Whole numbers from 100 to 126 are exact as float and as double, so equality holds
            // after the conversion too.
            const float expected = (i == row.index && row.indexKept) ? before.GetPtr()[i] : 100.0f + float(i);
            EXPECT_EQ(expected, read.sh.GetPtr()[i]) << row.what << ", float " << i;
        }
    }
}

TEST(SphericalHarmonicsTransferTests, ArraysOfRecords)
{
    Probes written;
    written.probes.push_back(Numbered(1.0f));
    written.probes.push_back(Numbered(2.0f));
    written.probes.push_back(Numbered(3.0f));
    Stored stored = Store(written);
    for (const bool checked : {false, true})
    {
        Probes read;
        // One old element makes the read both grow the array to three and overwrite what was
        // there.
        read.probes.push_back(Numbered(9.0f));
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        // Stops the test on a wrong count, since the loop below indexes three elements.
        ASSERT_EQ(3u, read.probes.size());
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(0, std::memcmp(written.probes[k].GetPtr(), read.probes[k].GetPtr(), 108)) << "element " << k << " checked " << checked;
    }

    // A zero-length stored array empties the target.
    Probes empty;
    Stored none = Store(empty);
    for (const bool checked : {false, true})
    {
        Probes read;
        read.probes.push_back(Numbered(9.0f));
        if (checked)
            CheckedReadValue(none, read);
        else
            StreamReadValue(none, read);
        EXPECT_TRUE(read.probes.empty()) << "checked " << checked;
    }

    // Elements of another stored type: each goes through the per-field conversion.
    g_Layout = OtherLayout { 7, nullptr, true };
    StoredOtherProbes other;
    // Only the count matters, as the elements have no members. Each stores 26 doubles, float 7
    // being absent.
    other.probes.resize_initialized(2);
    Stored converted = Store(other);
    g_Layout = OtherLayout {};
    Probes read;
    read.probes.push_back(Numbered(9.0f));
    CheckedReadValue(converted, read);
    ASSERT_EQ(2u, read.probes.size());
    // Float 7 is expected to be 0 in both elements, although element 0 held 9.0 + 7 * 0.25 = 10.75
    // before the read. Unlike a lone record, an array element does not keep its old value for an
    // absent field.
    for (size_t k = 0; k < 2; ++k)
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ(i == 7 ? 0.0f : 100.0f + float(i), read.probes[k].GetPtr()[i]) << "element " << k << ", float " << i;
}

TEST(SphericalHarmonicsTransferTests, ColorRGBA32TypeTree)
{
    Color32Holder holder;
    Stored stored = Store(holder);
    const TypeTreeIterator color = stored.tree.Root().Children();
    EXPECT_STREQ("m_Color", color.Name());
    EXPECT_STREQ("ColorRGBA", color.Type());
    EXPECT_EQ(2, color.GetNode().m_Version);
    EXPECT_EQ(4, color.GetNode().m_ByteSize);
    const TypeTreeIterator rgba = color.Children();
    EXPECT_STREQ("rgba", rgba.Name());
    EXPECT_STREQ("unsigned int", rgba.Type());
    EXPECT_EQ(4, rgba.GetNode().m_ByteSize);
    EXPECT_EQ(1u, rgba.GetNode().m_MetaFlag);
    // The colour is one 4-byte field, not four separate channels.
    EXPECT_TRUE(rgba.Next().IsNull());
    ASSERT_EQ(4u, stored.bytes.size());
    // Bytes lie in the order of the initializer, 1 2 3 4, even though the field's type is a 32-bit
    // integer.
    EXPECT_EQ(0, std::memcmp(stored.bytes.data(), "\x01\x02\x03\x04", 4));
}
