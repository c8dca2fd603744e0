// The text utilities: clock texts that drop the larger units, the query text's encoding, the
// text map's length and duplicate rules, the CSV grid's size and fields (quoted, empty, a
// trailing line), the storage folder beside the bundle, a missing text resource.
#include "Scripts/Game/Shell/TextUtilities.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TextUtilitiesTest
{
using namespace GameTest;
using Game::CsvTable;
using Game::QueryText;
using Game::TextUtil;

using TextUtilitiesTests = GameFixture;

Tarnix::ArrayOf<Tarnix::String*>* Texts(std::initializer_list<const char*> items)
{
    auto* array = Tarnix::ArrayOf<Tarnix::String*>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (const char* item : items)
        (*array)[i++] = Text(item);
    return array;
}

std::vector<std::string> Strings(Tarnix::ArrayOf<Tarnix::String*>* array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->GetLength(); ++i)
        texts.push_back((*array)[i] != nullptr ? Utf8((*array)[i]) : "<null>");
    return texts;
}

TEST_F(TextUtilitiesTests, ClockTextsDropTheLargerUnits)
{
    EXPECT_EQ(Utf8(TextUtil::FormatMs(3725)), "02:05") << "the hour is dropped";
    EXPECT_EQ(Utf8(TextUtil::FormatHms(90061)), "01:01:01") << "the day is dropped";
    EXPECT_EQ(Utf8(TextUtil::FormatHms(-61)), "00:-01:-01") << "a negative span's components are negative";
    EXPECT_EQ(Utf8(TextUtil::FormatHmsDouble(3661.9996)), "01h 01m 02s") << "rounded to the millisecond";
    EXPECT_EQ(Utf8(TextUtil::FormatHmsDouble(59.4)), "00h 00m 59s");
    EXPECT_EQ(Raised([] { TextUtil::FormatHmsDouble(std::nan("")); }).substr(0, 24), "System.ArgumentException");
    EXPECT_EQ(Raised([] { TextUtil::FormatHmsDouble(1e300); }).substr(0, 35), "System.ArgumentOutOfRangeException:");
}

TEST_F(TextUtilitiesTests, QueriesEncodeKeysAndValuesInTheMapsOrder)
{
    auto* map = QueryText::ToDictionary(Texts({"name", "city", "a&b"}), Texts({"Zoë R", "x=y", "~._-"}));
    EXPECT_EQ(Utf8(QueryText::ToQuery(map)), "?name=Zo%C3%AB%20R&city=x%3Dy&a%26b=~._-");
    EXPECT_EQ(Utf8(QueryText::ToQuery(QueryText::TextMap::New())), "?") << "an empty map is the prefix alone";
    EXPECT_EQ(QueryText::ToDictionary(Texts({"a", "b"}), Texts({"1", "2", "3"}))->Count(), 0) << "lengths differ";
    const std::string duplicate = Raised([] { QueryText::ToDictionary(Texts({"k", "k"}), Texts({"1", "2"})); });
    EXPECT_EQ(duplicate.substr(0, 24), "System.ArgumentException") << duplicate;
}

TEST_F(TextUtilitiesTests, LinesSplitIntoPlainQuotedAndEmptyFields)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"a,,c", {"a", "", "c"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"\"say \"\"hi\"\"\"", {"say \"\"hi\"\""}},
        {"a\r", {"a"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strings(CsvTable::ParseLine(Text(c.line))), c.fields) << c.line;
}

TEST_F(TextUtilitiesTests, GridsHaveASpareColumnAndRowAndReadDoubledQuotesAsOne)
{
    CsvTable::Grid* grid = CsvTable::ParseGrid(Text("a,b\n1,\"2,5\",3,4\n\"say \"\"hi\"\"\""));
    ASSERT_EQ(grid->GetLength(), 5) << "four fields at most, and the spare column";
    for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ((*grid)[x]->GetLength(), 4) << "three lines, and the spare row";
    EXPECT_EQ(Utf8((*(*grid)[1])[1]), "2,5");
    EXPECT_EQ(Utf8((*(*grid)[0])[2]), "say \"hi\"");
    EXPECT_EQ((*(*grid)[2])[0], nullptr) << "a cell no field filled";

    CsvTable::Grid* trailing = CsvTable::ParseGrid(Text("a,b\n"));
    EXPECT_EQ((*trailing)[0]->GetLength(), 3) << "the trailing separator's empty line is a row";

    ClearLog();
    CsvTable::LogGrid(grid);
    const std::vector<std::string> logged = Logged();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("a|b|||\n1|2,5|3|4|\nsay \"hi\"||||\n"), std::string::npos) << logged[0];
}

TEST_F(TextUtilitiesTests, TheStorageFolderHoldsTheBundle)
{
    EXPECT_EQ(Utf8(TextUtil::StorageFolderPathOf(Text("/var/mobile/App/Game.app/Data"))), "/var/mobile/App/Documents");
    EXPECT_EQ(Raised([] { TextUtil::StorageFolderPathOf(Text("Data")); }).substr(0, 35), "System.ArgumentOutOfRangeException:");
    EXPECT_EQ(Raised([] { TextUtil::StorageFolderPathOf(Text("Game.app/Data")); }).substr(0, 35), "System.ArgumentOutOfRangeException:")
        << "no folder above the bundle";
}

TEST_F(TextUtilitiesTests, AMissingTextResourceIsANullReference)
{
    const std::string raised = Raised([] { Game::TextResource::Load(Text("Config/missing")); });
    EXPECT_EQ(raised.substr(0, raised.find(':')), "System.NullReferenceException");
}
} // namespace TextUtilitiesTest
