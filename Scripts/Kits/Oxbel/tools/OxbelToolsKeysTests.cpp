// Key captions both ways and the scan list.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <set>
#include <string>

namespace OxbelToolsKeysTest
{
using Oxbel::OxbelTools;
using OxbelTest::Text;
using OxbelTest::Utf8;

class OxbelToolsKeysTests : public OxbelTest::OxbelFixture
{
};

TEST_F(OxbelToolsKeysTests, CaptionsMapBackToTheirKeysButPauseAndColonAnswerTheirSecondCaptions)
{
    std::set<std::string> captions;
    int captioned = 0;
    int mappedBack = 0;
    for (int32_t code = -1; code < 512; ++code)
    {
        Tarnix::String* caption = OxbelTools::GetKeyCaption(code);
        if (!caption)
            continue;
        ++captioned;
        EXPECT_TRUE(captions.insert(Utf8(caption)).second) << "shared caption " << Utf8(caption);
        const int32_t back = OxbelTools::KeyCodeFromCaption(caption);
        if (code == 19 || code == 58)
            EXPECT_EQ(0, back) << code;
        else if (back == code)
            ++mappedBack;
        else
            ADD_FAILURE() << code << " maps back to " << back;
    }
    EXPECT_EQ(148, captioned);
    EXPECT_EQ(146, mappedBack);
    EXPECT_EQ("/", Utf8(OxbelTools::GetKeyCaption(47)));
    EXPECT_EQ("\\", Utf8(OxbelTools::GetKeyCaption(92)));
    EXPECT_EQ(nullptr, OxbelTools::GetKeyCaption(37));
    EXPECT_EQ(nullptr, OxbelTools::GetKeyCaption(0));
    EXPECT_EQ(19, OxbelTools::KeyCodeFromCaption(Text("PS")));
    EXPECT_EQ(58, OxbelTools::KeyCodeFromCaption(Text("Colon")));
    EXPECT_EQ(0u, captions.count("PS") + captions.count("Colon"));
    for (const char* text : {"", "tab", "TAB", "F16", "nothing"})
        EXPECT_EQ(0, OxbelTools::KeyCodeFromCaption(Text(text))) << text;
    EXPECT_EQ(0, OxbelTools::KeyCodeFromCaption(nullptr));
}

TEST_F(OxbelToolsKeysTests, TheScanListHolds145DistinctCaptionedCodes)
{
    OxbelTools::StaticClass()->EnsureInitialized();
    ASSERT_NE(nullptr, OxbelTools::keys);
    ASSERT_EQ(145, OxbelTools::keys->GetLength());
    std::set<int32_t> codes;
    for (int32_t code : *OxbelTools::keys)
    {
        EXPECT_NE(nullptr, OxbelTools::GetKeyCaption(code)) << code;
        codes.insert(code);
    }
    EXPECT_EQ(145u, codes.size());
}
} // namespace OxbelToolsKeysTest
