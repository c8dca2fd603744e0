// The stand-in against fontconfig on this host (Debian's fonts-dejavu-core is installed): DejaVu
// Sans is listed with its file and traits, and the best match finds its bold face or substitutes
// for an unknown family.
#include "Platform/CoreText/CoreText.h"

#include <gtest/gtest.h>

TEST(CoreTextTests, InstalledFontsCarryFileFamilyAndTraits)
{
    bool regular = false, bold = false;
    for (const CTInstalledFont& font : CTCopyInstalledFonts())
    {
        EXPECT_FALSE(font.path.empty());
        if (font.familyName != "DejaVu Sans")
            continue;
        if (font.path.find("DejaVuSans.ttf") != std::string::npos)
            regular = !font.bold && !font.italic;
        if (font.path.find("DejaVuSans-Bold.ttf") != std::string::npos)
            bold = font.bold && !font.italic;
    }
    EXPECT_TRUE(regular);
    EXPECT_TRUE(bold);
}

TEST(CoreTextTests, BestMatchFindsTheStyledFaceOrSubstitutes)
{
    CTInstalledFont match;
    ASSERT_TRUE(CTCopyBestMatch("DejaVu Sans", true, false, match));
    EXPECT_EQ(match.familyName, "DejaVu Sans");
    EXPECT_TRUE(match.bold);
    EXPECT_NE(match.path.find("DejaVuSans-Bold"), std::string::npos);
    ASSERT_TRUE(CTCopyBestMatch("DejaVu Sans", false, true, match));
    EXPECT_TRUE(match.italic);
    // An unknown family gets some installed font.
    ASSERT_TRUE(CTCopyBestMatch("No Such Family Anywhere", false, false, match));
    EXPECT_NE(match.familyName, "No Such Family Anywhere");
    EXPECT_FALSE(match.path.empty());
}
