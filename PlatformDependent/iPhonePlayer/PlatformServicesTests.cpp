// Fonts: DejaVu from Debian's fonts-dejavu-core, as the CoreText stand-in's tests use it.
#include "Platform/Foundation/FoundationValues.h"
#include "PlatformDependent/iPhonePlayer/LoadedImages.h"
#include "PlatformDependent/iPhonePlayer/StringConversions.h"
#include "PlatformDependent/iPhonePlayer/SystemFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

// One bad sequence rejects the whole text, not just its bytes: "ok" followed by a lone lead byte
// gives the empty string, not "ok". The result is still a real string object, never null, and the
// caller must release it.
TEST(StringConversionTests, InvalidUTF8GivesTheEmptyString)
{
    const std::pair<const char*, const char*> cases[] = {
        { "caf\xc3\xa9", "caf\xc3\xa9" }, { "", "" }, { "\xff", "" }, { "ok\xc3", "" },
        { "\xc0\xaf", "" },  // overlong
        { "\xed\xa0\x80", "" }, // a surrogate
        { "\xf0\x9f\x99\x82", "\xf0\x9f\x99\x82" },
    };
    for (const auto& [in, out] : cases)
    {
        NSString* text = TrelmUTF8ToNSString(in);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(out, text->UTF8String());
        EXPECT_STREQ(out, TrelmNSStringToEngineString(text).c_str());
        text->release();
        // Made directly, without the checking conversion, so the way back to an engine string is
        // tested on invalid bytes by itself.
        NSString* raw = new NSString(in);
        EXPECT_STREQ(out, TrelmNSStringToEngineString(raw).c_str()) << "a platform string without UTF-8 form";
        raw->release();
    }
    // Null counts as empty in both directions.
    NSString* none = TrelmUTF8ToNSString(nullptr);
    ASSERT_NE(nullptr, none);
    EXPECT_STREQ("", none->UTF8String());
    none->release();
    EXPECT_STREQ("", TrelmNSStringToEngineString(nullptr).c_str());
    NSString* back = TrelmEngineStringToNSString(core::string("a\xc3\xa9z"));
    EXPECT_STREQ("a\xc3\xa9z", back->UTF8String());
    back->release();
}

TEST(SystemFontTests, FindsAFamilyByItsTraits)
{
    // An unknown or empty family must come back with blank fields and cleared flags, not with some
    // substitute font.
    const SystemFontInfo none = IPhoneFindSystemFont(core::string("No Such Family Anywhere"), true, false);
    EXPECT_TRUE(none.name.empty() && none.familyName.empty() && none.styleName.empty() && none.path.empty());
    EXPECT_EQ(0, none.bold + none.italic);
    EXPECT_TRUE(IPhoneFindSystemFont(core::string(), false, false).path.empty());

    // DejaVu calls its slanted faces oblique, and these must answer a request for italic.
    const SystemFontInfo both = IPhoneFindSystemFont(core::string("DejaVu Sans"), true, true);
    EXPECT_STREQ("DejaVu Sans", both.familyName.c_str());
    EXPECT_STREQ("DejaVuSans-BoldOblique", both.name.c_str());
    EXPECT_EQ(1, both.bold);
    EXPECT_EQ(1, both.italic);
    EXPECT_EQ(0, access(both.path.c_str(), R_OK)) << both.path.c_str();
    EXPECT_NE(std::string::npos, std::string(both.path.c_str()).find("DejaVuSans-BoldOblique")) << both.path.c_str();

    const SystemFontInfo plain = IPhoneFindSystemFont(core::string("dejavu sans"), false, false);
    EXPECT_STREQ("DejaVuSans", plain.name.c_str()) << "families match without regard to case";
    EXPECT_EQ(0, plain.bold + plain.italic);
}

TEST(LoadedImageTests, TheExecutableIsNeverListed)
{
    const core::string executable = TrelmExecutablePath();
    ASSERT_FALSE(executable.empty());
    // Linux names the running program through this link. readlink adds no terminator, so the
    // buffer starts zeroed and its last byte is held back.
    char own[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", own, sizeof(own) - 1), 0);
    EXPECT_STREQ(own, executable.c_str());
    const std::vector<core::string> images = TrelmLoadedImagePaths();
    EXPECT_EQ(images.end(), std::find(images.begin(), images.end(), executable));
    // Finding the C++ library proves that the list is filled: on an empty list the check above
    // would pass without showing anything.
    EXPECT_TRUE(std::any_of(images.begin(), images.end(), [](const core::string& path) {
        return std::string(path.c_str()).find("libstdc++.so") != std::string::npos;
    }));
    for (const core::string& path : images)
        EXPECT_FALSE(path.empty());
}
