// Collection sizes: the two kinds, their derived ortho size, height and pixel scale, and the
// upgrade of old stored settings.
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"

#include <gtest/gtest.h>

namespace PennaroSizeTest
{
using namespace Pennaro;

TEST(pnroCollectionSizeTests, KindsGiveTheirOrthoSizeHeightAndPixelScale)
{
    struct Case
    {
        const char* name;
        pnroCollectionSize* size;
        pnroSizeKind kind;
        float orthoSize, height, pixelScale, width;
    };
    // The two-argument ForOrtho uses the height as the width too, hence 768 in the fourth row,
    // while the density rows keep the default width of 960. The last scale is 768 / (2 x 10) =
    // 38.4.
    const Case cases[] = {
        {"default", pnroCollectionSize::New(), pnroSizeKind::PixelDensity, 0.5f, 100.0f, 100.0f, 960.0f},
        {"density 32", pnroCollectionSize::ForPixelDensity(32.0f), pnroSizeKind::PixelDensity, 0.5f, 32.0f, 32.0f, 960.0f},
        {"unit density", pnroCollectionSize::UnitDensity(), pnroSizeKind::PixelDensity, 0.5f, 1.0f, 1.0f, 960.0f},
        // 768 / (2 x 5)
        {"ortho 5 at 768", pnroCollectionSize::ForOrtho(5.0f, 768.0f), pnroSizeKind::FixedOrtho, 5.0f, 768.0f, 76.8f, 768.0f},
        {"ortho 10 at 1024 x 768", pnroCollectionSize::ForOrtho(10.0f, 1024.0f, 768.0f), pnroSizeKind::FixedOrtho, 10.0f, 768.0f, 38.4f, 1024.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.kind, c.size->sizeKind) << c.name;
        EXPECT_EQ(c.orthoSize, c.size->get_EffectiveOrthoSize()) << c.name;
        EXPECT_EQ(c.height, c.size->get_EffectiveHeight()) << c.name;
        // The scale is the result of a division and may be rounded, so it is compared with a
        // tolerance; the values above are stored numbers returned unchanged and must match
        // exactly.
        EXPECT_FLOAT_EQ(c.pixelScale, c.size->get_PixelScale()) << c.name;
        EXPECT_EQ(c.width, c.size->referenceWidth) << c.name;
    }
    EXPECT_EQ(100.0f, pnroCollectionSize::DefaultDensity()->pixelsPerUnit);
}

TEST(pnroCollectionSizeTests, LegacySettingsSetOneKindAndKeepTheOtherFields)
{
    // The starting 3 and 480 differ from the 5 and 768 passed next, so an overwritten field would
    // show.
    pnroCollectionSize* density = pnroCollectionSize::ForOrtho(3.0f, 480.0f);
    density->SetFromLegacy(true, 5.0f, 768.0f);
    EXPECT_EQ(pnroSizeKind::PixelDensity, density->sizeKind);
    EXPECT_EQ(1.0f, density->pixelsPerUnit);
    EXPECT_EQ(3.0f, density->viewOrthoSize);
    EXPECT_EQ(480.0f, density->referenceHeight);

    pnroCollectionSize* ortho = pnroCollectionSize::ForPixelDensity(64.0f);
    ortho->SetFromLegacy(false, 5.0f, 768.0f);
    EXPECT_EQ(pnroSizeKind::FixedOrtho, ortho->sizeKind);
    EXPECT_EQ(5.0f, ortho->viewOrthoSize);
    EXPECT_EQ(768.0f, ortho->referenceHeight);
    // The width is still the default of Ctor, since neither ForPixelDensity nor SetFromLegacy sets
    // it.
    EXPECT_EQ(960.0f, ortho->referenceWidth);
    EXPECT_EQ(64.0f, ortho->pixelsPerUnit);

    // The kind, ortho size, density and height of the source all differ from the defaults of New,
    // so their equality below can only come from the copy.
    pnroCollectionSize* copy = pnroCollectionSize::New();
    copy->CopySizeFrom(ortho);
    EXPECT_EQ(ortho->sizeKind, copy->sizeKind);
    EXPECT_EQ(ortho->viewOrthoSize, copy->viewOrthoSize);
    EXPECT_EQ(ortho->pixelsPerUnit, copy->pixelsPerUnit);
    EXPECT_EQ(ortho->referenceWidth, copy->referenceWidth);
    EXPECT_EQ(ortho->referenceHeight, copy->referenceHeight);
}
} // namespace PennaroSizeTest
