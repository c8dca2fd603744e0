/*
 * Checks the stored form of UVModule: its defaults, the ranges that values are brought into, the
 * order of its fields and the reading of version 1 data. StoredSheet and VersionOneSheet give the
 * test helpers a root object under the same type name, so what one writes the other can read. A
 * test sets fields, stores the object and reads the result into a fresh module, often after giving
 * that module a different value so that a field the read skipped would show.
 */
#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Forwards to the module's own Transfer, so the module's fields become direct children of the
    // root, with no level in between.
    struct StoredSheet
    {
        UVModule module{kMemParticles};
        static const char* GetTypeString() { return "UVModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // The older layout: no "rowMode", and "randomRow" at the end when stored at all.
    struct VersionOneSheet
    {
        // The values differ from the module's defaults where they are checked: tilesY is 3 and not
        // 1, so a reader that drops the field is noticed.
        bool enabled = true;
        int32_t tilesY = 3;
        bool storesRandomRow = true;
        bool randomRow = false;
        static const char* GetTypeString() { return "UVModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is what tells the reader to look for randomRow.
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(tilesY, "tilesY");
            // Leaving the field out is a case of its own: the reader must tell an absent randomRow
            // from a stored false.
            if (storesRandomRow)
            {
                transfer.Transfer(randomRow, "randomRow");
                transfer.Align();
            }
        }
    };
}

// Two fields are changed first, so Reset has to put them back and can't pass merely because the
// constructor set them.
TEST(UVModuleTests, Defaults)
{
    UVModule sheet(kMemParticles);
    sheet.sprites.resize_initialized(4);
    sheet.tilesX = 5;
    sheet.Reset();
    EXPECT_FALSE(sheet.enabled);
    EXPECT_EQ(kUVModeGrid, sheet.mode);
    EXPECT_EQ(kUVTimeLifetime, sheet.timeMode);
    EXPECT_EQ(30.0f, sheet.fps);
    EXPECT_EQ(kModeCurve, sheet.frameOverTime.minMaxState);
    EXPECT_EQ(0.9999f, sheet.frameOverTime.scalar);
    EXPECT_EQ(kModeScalar, sheet.startFrame.minMaxState);
    EXPECT_EQ(0.0f, sheet.startFrame.scalar);
    EXPECT_EQ(Vector2f(0.0f, 1.0f), sheet.speedRange);
    EXPECT_EQ(1, sheet.tilesX);
    EXPECT_EQ(1, sheet.tilesY);
    EXPECT_EQ(kUVAnimationWholeSheet, sheet.animationType);
    EXPECT_EQ(1.0f, sheet.cycles);
    EXPECT_EQ(-1, sheet.uvChannelMask);
    EXPECT_EQ(kUVRowRandom, sheet.rowMode);
    ASSERT_EQ(1u, sheet.sprites.size()) << "one empty entry";
    EXPECT_TRUE(sheet.sprites[0].sprite.IsNull());
}

// Each case sets a value, stores it and checks what comes back. The range is applied while writing
// too, so the written module itself has changed by the time it is checked.
TEST(UVModuleTests, StoredValuesComeBackInTheirRanges)
{
    struct Case
    {
        const char* what;
        // Plain function pointers, which the lambdas below convert to because they capture
        // nothing.
        void (*set)(UVModule&);
        bool (*holds)(const UVModule&);
    };
    const Case cases[] = {
        {"timeMode 5 -> 2", [](UVModule& m) { m.timeMode = 5; }, [](const UVModule& m) { return m.timeMode == 2; }},
        {"timeMode -1 -> 0", [](UVModule& m) { m.timeMode = -1; }, [](const UVModule& m) { return m.timeMode == 0; }},
        {"tilesX 0 -> 1", [](UVModule& m) { m.tilesX = 0; }, [](const UVModule& m) { return m.tilesX == 1; }},
        {"tilesY -3 -> 1", [](UVModule& m) { m.tilesY = -3; }, [](const UVModule& m) { return m.tilesY == 1; }},
        {"fps 0 -> 0.0001", [](UVModule& m) { m.fps = 0.0f; }, [](const UVModule& m) { return m.fps == 0.0001f; }},
        {"fps 1e6 -> 100000", [](UVModule& m) { m.fps = 1e6f; }, [](const UVModule& m) { return m.fps == 100000.0f; }},
        {"cycles NaN -> 0.0001", [](UVModule& m) { m.cycles = std::numeric_limits<float>::quiet_NaN(); },
         [](const UVModule& m) { return m.cycles == 0.0001f; }},
        {"frame constant 1 -> 0.9999", [](UVModule& m) { m.frameOverTime.Reset(kModeScalar, 1.0f); },
         [](const UVModule& m) { return m.frameOverTime.scalar == 0.9999f; }},
        {"start constants -1, 2 -> 0, 0.9999",
         [](UVModule& m) {
             // Reset sets the larger constant to 2 and the next line the smaller to -1, so both
             // ends of the range are tested in one go.
             m.startFrame.Reset(kModeRandomBetweenScalars, 2.0f);
             m.startFrame.minScalar = -1.0f;
         },
         [](const UVModule& m) { return m.startFrame.scalar == 0.9999f && m.startFrame.minScalar == 0.0f; }},
        {"mode 7 -> 1", [](UVModule& m) { m.mode = 7; }, [](const UVModule& m) { return m.mode == 1; }},
        {"mode -2 -> 0", [](UVModule& m) { m.mode = -2; }, [](const UVModule& m) { return m.mode == 0; }},
        {"animationType -1 -> 0", [](UVModule& m) { m.animationType = -1; }, [](const UVModule& m) { return m.animationType == 0; }},
        {"animationType 3 -> 1", [](UVModule& m) { m.animationType = 3; }, [](const UVModule& m) { return m.animationType == 1; }},
        {"rowMode 9 -> 2", [](UVModule& m) { m.rowMode = 9; }, [](const UVModule& m) { return m.rowMode == 2; }},
        {"speedRange (-2, 3) -> (0, 3)", [](UVModule& m) { m.speedRange = Vector2f(-2.0f, 3.0f); },
         [](const UVModule& m) { return m.speedRange == Vector2f(0.0f, 3.0f); }},
        {"rowIndex 12 of 4 rows kept", [](UVModule& m) { m.rowIndex = 12, m.tilesY = 4; },
         [](const UVModule& m) { return m.rowIndex == 12 && m.tilesY == 4; }},
        {"mask, flips and sprites as they are",
         [](UVModule& m) {
             m.uvChannelMask = 5;
             m.flipU = -0.5f;
             m.flipV = 2.0f;
             m.sprites.resize_initialized(3);
         },
         [](const UVModule& m) { return m.uvChannelMask == 5 && m.flipU == -0.5f && m.flipV == 2.0f && m.sprites.size() == 3; }},
    };
    for (const Case& c : cases)
    {
        StoredSheet written;
        c.set(written.module);
        Stored stored = Store(written);
        EXPECT_TRUE(c.holds(written.module)) << c.what << ": the writer keeps the range too";
        // Both ways of reading must apply the same ranges: pass 0 is the checked read, pass 1 the
        // stream read.
        for (int pass = 0; pass < 2; ++pass)
        {
            StoredSheet read;
            // Six entries beforehand show that a read replaces the list: the last case must end
            // with exactly three.
            read.module.sprites.resize_initialized(6);
            pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
            EXPECT_TRUE(c.holds(read.module)) << c.what << (pass == 0 ? " (checked)" : " (stream)");
        }
    }
    // Transfer leaves a row index beyond the sheet alone, as the case above shows.
    // CheckConsistency is what limits it to tilesY - 1, here from 12 to 3.
    StoredSheet row;
    row.module.rowIndex = 12;
    row.module.tilesY = 4;
    row.module.CheckConsistency();
    EXPECT_EQ(3, row.module.rowIndex);
}

// Walks the root's children next to the expected names. The order counts as much as the names,
// because a stream read takes the values one after another.
TEST(UVModuleTests, StoredLayout)
{
    StoredSheet written;
    Stored stored = Store(written);
    const char* names[] = {"enabled", "mode", "timeMode", "fps", "frameOverTime", "startFrame", "speedRange", "tilesX", "tilesY",
                           "animationType", "rowIndex", "cycles", "uvChannelMask", "rowMode", "sprites", "flipU", "flipV"};
    TypeTreeIterator child = stored.tree.Root().Children();
    for (const char* name : names)
    {
        // Stops the test at the end of the children, before the lines below use an iterator that
        // points at nothing.
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name());
        if (std::string(name) == "speedRange")
        {
            EXPECT_NE(0u, child.GetNode().m_MetaFlag & 0x200000);
            EXPECT_STREQ("Vector2f", child.Type());
        }
        if (std::string(name) == "sprites")
        {
            EXPECT_STREQ("vector", child.Type());
            // The element type sits two levels below the vector, on the second node there.
            EXPECT_STREQ("SpriteData", child.Children().Children().Next().Type());
        }
        child = child.Next();
    }
    // No field may follow flipV.
    EXPECT_TRUE(child.IsNull());
    EXPECT_EQ(2, stored.tree.Root().GetNode().m_Version);
}

// Version 1 has no rowMode, so the reader derives it: a stored false gives the custom row, while a
// stored true or an absent randomRow gives the random row.
TEST(UVModuleTests, VersionOneTakesRandomRowAsTheRowMode)
{
    struct Case
    {
        bool stored, randomRow;
        int32_t expected;
    };
    const Case cases[] = {{true, false, kUVRowCustom}, {true, true, kUVRowRandom}, {false, false, kUVRowRandom}};
    for (const Case& c : cases)
    {
        VersionOneSheet old;
        old.storesRandomRow = c.stored;
        old.randomRow = c.randomRow;
        Stored stored = Store(old);
        StoredSheet read;
        // A value that none of the cases expects, so the result has to come from the conversion.
        read.module.rowMode = kUVRowMeshIndex;
        CheckedReadValue(stored, read);
        EXPECT_EQ(c.expected, read.module.rowMode) << c.stored << " " << c.randomRow;
        EXPECT_EQ(3, read.module.tilesY);
    }
    // The same reader must leave version 2 data alone. The fresh module starts at the random row,
    // so the mesh row can only come from the stored data.
    StoredSheet current;
    current.module.rowMode = kUVRowMeshIndex;
    Stored stored = Store(current);
    StoredSheet read;
    CheckedReadValue(stored, read);
    EXPECT_EQ(kUVRowMeshIndex, read.module.rowMode) << "version 2 keeps its row mode";
}
