/*
 * Checks the colour setting from three sides: which gradients a mode creates, what it evaluates
 * and bakes to, and how it survives storage. Stored values go through both the checked reader and
 * the plain stream reader, which should agree on current data, while version 1 data goes through
 * the checked one. Expected colours are exact bytes worked out from the rounding rules, so a
 * change of rounding shows up here. The last test patches stored bytes at fixed offsets and
 * therefore depends on the stored layout.
 */
#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // Sets colour keys only, at both ends of the time range. Alpha keeps the default keys, which
    // is why the gradient results below expect an alpha of 255.
    Gradient TwoKeys(ColorRGBAf from, ColorRGBAf to)
    {
        Gradient gradient;
        const GradientColorKey keys[2] = {{from, 0.0f}, {to, 1.0f}};
        gradient.SetColorKeys(keys, 2);
        return gradient;
    }

    // The layout of version 1: 32-bit colours.
    struct OldMinMaxGradient
    {
        // Mode 2 uses both colours and neither gradient, so the byte colours matter after loading
        // while the gradients are read and dropped.
        uint16_t state = kGradientModeRandomBetweenColors;
        ColorRGBA32 minColor {255, 128, 0, 255};
        ColorRGBA32 maxColor {0, 0, 255, 51};
        Gradient maxGradient;
        Gradient minGradient;
        static const char* GetTypeString() { return "MinMaxGradient"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // This number, kept in the stored tree, sends the checked reader down the byte-colour
            // path. The field names and the type string match the current class so that the fields
            // are found.
            transfer.SetVersion(1);
            transfer.Transfer(state, "minMaxState");
            transfer.Align();
            transfer.Transfer(minColor, "minColor");
            transfer.Transfer(maxColor, "maxColor");
            transfer.Transfer(maxGradient, "maxGradient");
            transfer.Transfer(minGradient, "minGradient");
        }
    };
}

TEST(ParticleSystemGradientsTests, ModesCreateTheGradientsTheyUse)
{
    struct Case
    {
        int mode;
        bool max;
        bool min;
    };
    // Mode 9 is no known mode: it is stored as given and creates nothing.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, false}, {3, true, true}, {4, true, false}, {9, false, false}};
    for (const Case& c : cases)
    {
        MinMaxGradient gradient(kMemParticles);
        gradient.Reset(c.mode);
        EXPECT_EQ(c.max, gradient.GetMaxGradient() != nullptr) << c.mode;
        EXPECT_EQ(c.min, gradient.GetMinGradient() != nullptr) << c.mode;
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), gradient.minColor);
    }
    // Reset makes existing gradients the default again.
    MinMaxGradient gradient(kMemParticles);
    gradient.SetMode(kGradientModeGradient);
    gradient.EditMaxGradient() = TwoKeys(ColorRGBAf(0, 0, 0), ColorRGBAf(0, 0, 0));
    gradient.Reset(kGradientModeColor);
    // Mode 0 uses no gradient, yet the one made for mode 1 is still there; it was reset, not
    // deleted.
    ASSERT_NE(nullptr, gradient.GetMaxGradient());
    EXPECT_TRUE(*gradient.GetMaxGradient() == Gradient());
}

TEST(ParticleSystemGradientsTests, EachModeEvaluatesItsEightBitColour)
{
    MinMaxGradient gradient(kMemParticles);
    gradient.Reset(kGradientModeColor);
    // One channel for each case: 0.5 gives 127.5 + 0.5 = 128, 1.2 is cut to 255 and -0.1 to 0.
    gradient.maxColor = ColorRGBAf(0.5f, 1.2f, -0.1f, 1.0f);
    EXPECT_EQ(ColorRGBA32(128, 255, 0, 255), gradient.Evaluate(0.3f, 0.7f)) << "clamped, x 255, + 0.5, truncated";

    gradient.SetMode(kGradientModeRandomBetweenColors);
    gradient.minColor = ColorRGBAf(0, 0, 0, 0);
    gradient.maxColor = ColorRGBAf(1, 1, 1, 1);
    // The random value 0.25 gives 63.75 + 0.5 = 64.25, truncated to 64. The time 0.9 plays no part
    // in this mode.
    EXPECT_EQ(ColorRGBA32(64, 64, 64, 64), gradient.Evaluate(0.9f, 0.25f));

    gradient.SetMode(kGradientModeGradient);
    gradient.EditMaxGradient() = TwoKeys(ColorRGBAf(0, 0, 0), ColorRGBAf(1, 1, 1));
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), gradient.Evaluate(0.5f, 0.0f));
    gradient.SetMode(kGradientModeRandomColor);
    // At time 0.5 this gradient would give 128, so black proves that the second argument was used.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), gradient.Evaluate(0.5f, 0.0f)) << "the random value is the time";
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), gradient.Evaluate(0.5f, 1.0f));

    // Mode 3 blends the two packed colours by trunc(255 r): 200 -> 100 at 128/255 is 150.
    gradient.SetMode(kGradientModeRandomBetweenGradients);
    const float v200 = 200.0f / 255.0f;
    const float v100 = 100.0f / 255.0f;
    gradient.EditMinGradient() = TwoKeys(ColorRGBAf(v200, v200, v200), ColorRGBAf(v200, v200, v200));
    gradient.EditMaxGradient() = TwoKeys(ColorRGBAf(v100, v100, v100), ColorRGBAf(v100, v100, v100));
    // The small addition keeps 255 r from landing just under 128, where truncation would give
    // weight 127 and a result of 151.
    EXPECT_EQ(150, gradient.Evaluate(0.5f, 128.0f / 255.0f + 1e-6f).r);
    // At weight 0 only the rounding term is left, and 128 >> 8 is 0, so the min colour comes
    // through unchanged.
    EXPECT_EQ(200, gradient.Evaluate(0.5f, 0.0f).r);
}

TEST(ParticleSystemGradientsTests, TheEightBitBlend)
{
    struct Case
    {
        uint8_t from;
        uint8_t to;
        uint32_t w;
        uint8_t expect;
    };
    // Full weight does not quite reach the target: from 0 to 255 at 255 the step is (65025 + 128)
    // >> 8 = 254, and the way down likewise stops at 1.
    const Case cases[] = {{200, 100, 128, 150}, {0, 255, 255, 254}, {0, 255, 0, 0}, {10, 10, 200, 10}, {255, 0, 255, 1}};
    for (const Case& c : cases)
    {
        // Red runs forwards and blue backwards, so each case covers a rising and a falling channel
        // unless its ends are equal. Green and alpha have equal ends and must not move at any
        // weight.
        const ColorRGBA32 out = BlendColor32(ColorRGBA32(c.from, 0, c.to, 7), ColorRGBA32(c.to, 0, c.from, 7), c.w);
        EXPECT_EQ(c.expect, out.r) << int(c.from) << " -> " << int(c.to) << " at " << c.w;
        // Against the floor form, worked in integers.
        const int floor = c.to + int(std::floor((double(c.w) * (c.from - c.to) + 128.0) / 256.0));
        // For 200 and 100 at 128, blue starts at 100 and adds floor(12928 / 256) = 50, giving 150.
        // Rounding down, also below zero, is what the wrapped shift amounts to.
        EXPECT_EQ(floor & 0xFF, out.b);
        EXPECT_EQ(7, out.a);
    }
}

TEST(ParticleSystemGradientsTests, BakeGradientsFillsTheSlotsOfItsMode)
{
    MinMaxGradient gradient(kMemParticles);
    // The order matters: one object runs through all modes, so the gradients made for mode 3 still
    // exist in modes 4, 0 and 2. The untouched slots then show that the mode decides what is
    // baked, not whether a pointer is set.
    for (const int mode : {1, 3, 4, 0, 2})
    {
        gradient.Reset(mode);
        // The min gradient is left at its default, which is what the second slot is compared with
        // in mode 3.
        if (MinMaxGradient::UsesMaxGradient(mode))
            gradient.EditMaxGradient() = TwoKeys(ColorRGBAf(1, 0, 0), ColorRGBAf(0, 0, 1));
        SampledGradient baked[2];
        // A recognisable fill, so that a slot nobody wrote can be told from one baked with any
        // plausible count.
        std::memset(baked, 0xAB, sizeof(baked));
        gradient.BakeGradients(baked);
        if (MinMaxGradient::UsesMaxGradient(mode))
        {
            SampledGradient expected;
            BuildSampledGradient(*gradient.GetMaxGradient(), expected);
            EXPECT_EQ(0, std::memcmp(&expected, &baked[0], sizeof(expected))) << mode;
        }
        else
            EXPECT_EQ(0xABABABABu, uint32_t(baked[0].count)) << mode << ": nothing baked";
        if (mode == kGradientModeRandomBetweenGradients)
        {
            SampledGradient expected;
            BuildSampledGradient(Gradient(), expected);
            EXPECT_EQ(0, std::memcmp(&expected, &baked[1], sizeof(expected)));
        }
        else
            EXPECT_EQ(0xABABABABu, uint32_t(baked[1].count)) << mode;
    }
}

TEST(ParticleSystemGradientsTests, StoredFormsOfEveryMode)
{
    for (const int mode : {0, 1, 2, 3, 4})
    {
        MinMaxGradient gradient(kMemParticles);
        gradient.Reset(mode);
        gradient.minColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        gradient.maxColor = ColorRGBAf(0.5f, 0.6f, 0.7f, 0.8f);
        if (MinMaxGradient::UsesMaxGradient(mode))
            gradient.EditMaxGradient() = TwoKeys(ColorRGBAf(1, 0, 0), ColorRGBAf(0, 1, 0));
        if (MinMaxGradient::UsesMinGradient(mode))
            gradient.EditMinGradient() = TwoKeys(ColorRGBAf(0, 0, 1), ColorRGBAf(1, 1, 0));
        // The length is the same in every mode, because a gradient the mode does not use is still
        // written, from a default temporary.
        Stored stored = Store(gradient);
        // uint16 mode, padding, two colours of 16 bytes, two gradients of 166 bytes and padding.
        EXPECT_EQ(size_t(4 + 32 + 2 * 168), stored.bytes.size()) << mode;
        for (const bool checked : {true, false})
        {
            MinMaxGradient read(kMemParticles);
            if (checked)
                CheckedReadValue(stored, read);
            else
                StreamReadValue(stored, read);
            EXPECT_EQ(gradient.minMaxState, read.minMaxState);
            EXPECT_EQ(gradient.minColor, read.minColor) << mode;
            EXPECT_EQ(gradient.maxColor, read.maxColor) << mode;
            EXPECT_EQ(MinMaxGradient::UsesMaxGradient(mode), read.GetMaxGradient() != nullptr) << mode;
            if (read.GetMaxGradient() != nullptr)
                EXPECT_TRUE(*gradient.GetMaxGradient() == *read.GetMaxGradient()) << mode;
            if (read.GetMinGradient() != nullptr)
                EXPECT_TRUE(*gradient.GetMinGradient() == *read.GetMinGradient()) << mode;
        }
        PPtrRemapper remapper(0, true);
        MinMaxGradient remapped(kMemParticles);
        // Set directly instead of through SetMode, which would create the gradients itself and
        // hide whether the remapper pass does.
        remapped.minMaxState = uint16_t(mode);
        remapped.Transfer(remapper);
        EXPECT_EQ(MinMaxGradient::UsesMinGradient(mode), remapped.GetMinGradient() != nullptr) << mode;
    }

    // The tree: the mode as "UInt16", the colours as "ColorRGBA" flagged 0x200000, two gradients.
    MinMaxGradient gradient(kMemParticles);
    // The value is in mode 0 and owns no gradient, yet the tree must list both, since the layout
    // cannot depend on the mode.
    Stored stored = Store(gradient);
    const char* const names[] = {"minMaxState", "minColor", "maxColor", "maxGradient", "minGradient"};
    const char* const types[] = {"UInt16", "ColorRGBA", "ColorRGBA", "Gradient", "Gradient"};
    TypeTreeIterator child = stored.tree.Root().Children();
    for (int i = 0; i < 5; ++i, child = child.Next())
    {
        EXPECT_STREQ(names[i], child.Name());
        EXPECT_STREQ(types[i], child.Type());
    }
    // The second child is minColor; the mode comes first.
    EXPECT_EQ(0x200000u, stored.tree.Root().Children().Next().GetNode().m_MetaFlag);
    EXPECT_EQ(2, stored.tree.Root().GetNode().m_Version);
}

TEST(ParticleSystemGradientsTests, VersionOneColoursAreBytes)
{
    OldMinMaxGradient old;
    // A gradient unlike the default is stored, so the null check at the end shows that even real
    // data is dropped in mode 2.
    old.maxGradient = TwoKeys(ColorRGBAf(1, 0, 0), ColorRGBAf(0, 0, 1));
    Stored stored = Store(old);
    MinMaxGradient read(kMemParticles);
    CheckedReadValue(stored, read);
    EXPECT_EQ(kGradientModeRandomBetweenColors, read.minMaxState);
    EXPECT_EQ(1.0f, read.minColor.r);
    // The stored byte 128 becomes 128 / 255 = 0.50196; in the max colour, alpha 51 becomes 0.2.
    EXPECT_NEAR(0.50196f, read.minColor.g, 1e-5f);
    EXPECT_EQ(0.0f, read.minColor.b);
    EXPECT_EQ(1.0f, read.minColor.a);
    EXPECT_EQ(ColorRGBAf(0.0f, 0.0f, 1.0f, 0.2f), read.maxColor);
    EXPECT_EQ(nullptr, read.GetMaxGradient()) << "mode 2 reads the gradients into temporaries";
}

TEST(ParticleSystemGradientsTests, HostileStoredModesAndCounts)
{
    MinMaxGradient gradient(kMemParticles);
    gradient.Reset(kGradientModeGradient);
    Stored stored = Store(gradient);
    // Any 16-bit mode loads and evaluates as the max colour.
    const uint16_t mode = 0xBEEF;
    // The mode is the first field transferred, so it takes the first two bytes.
    std::memcpy(stored.bytes.data(), &mode, 2);
    // Key counts of 255: clamped to the eight slots.
    const size_t gradientStart = 4 + 32;
    // The two counts end the 166 bytes of the max gradient: 36 + 128 + 32 + 4 = 200, with the
    // colour count at 200 and the alpha count at 201.
    const size_t counts = gradientStart + 8 * 16 + 16 * 2 + 4;
    stored.bytes[counts] = 255;
    stored.bytes[counts + 1] = 255;
    for (const bool checked : {true, false})
    {
        MinMaxGradient read(kMemParticles);
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        EXPECT_EQ(0xBEEF, read.minMaxState);
        // With this mode the oversized counts land in a temporary gradient, and the result is the
        // white max colour from the reset.
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), read.Evaluate(0.5f, 0.5f));
    }
    // The mode stays 1 this time, so the bad counts reach a gradient the object keeps and they can
    // be inspected.
    MinMaxGradient three(kMemParticles);
    three.Reset(kGradientModeGradient);
    Stored wide = Store(three);
    wide.bytes[counts] = 255;
    wide.bytes[counts + 1] = 0;
    MinMaxGradient read(kMemParticles);
    StreamReadValue(wide, read);
    ASSERT_NE(nullptr, read.GetMaxGradient());
    EXPECT_EQ(8, read.GetMaxGradient()->m_NumColorKeys);
    EXPECT_EQ(2, read.GetMaxGradient()->m_NumAlphaKeys) << "repaired to two keys";
    // The result does not matter; the call makes sure a gradient with repaired counts can be
    // evaluated.
    read.Evaluate(0.5f, 0.5f);
}
