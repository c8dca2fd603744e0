// The byte reader: lines both ways, key = value data and CSV records with quotes, over bytes,
// a text asset's bytes and a file.
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/File.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Scripts/Kits/Oxbel/core/ByteReader.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ByteReaderTest
{
using Oxbel::ByteReader;
using OxbelTest::Raised;
using OxbelTest::Text;
using OxbelTest::Utf8;

// The array takes its length from the string, so no terminator byte is added and an empty string
// gives an array of length zero.
ByteReader* Over(const std::string& bytes)
{
    auto* array = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(array->Data(), bytes.data(), bytes.size());
    return ByteReader::New(array);
}

// A missing line becomes "none" without brackets, which keeps it apart from an empty line, "[]".
std::string Line(Tarnix::String* line)
{
    return line ? "[" + Utf8(line) + "]" : "none";
}

// Copies the texts out of the list, because the next ReadCSV call clears and refills that same
// list. A null list gives an empty vector.
std::vector<std::string> Fields(ByteReader::StringList* fields)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; fields && i < fields->size; ++i)
        texts.push_back(Utf8(reinterpret_cast<Tarnix::String*>(fields->buffer->Data()[i])));
    return texts;
}

class ByteReaderTests : public OxbelTest::OxbelFixture
{
};

// Each row's expected lines close with "none", so a row checks both the lines and that the reader
// stops after them.
TEST_F(ByteReaderTests, LinesEndAtOneCrOrLfByte)
{
    const struct
    {
        const char* bytes;
        bool skipEmptyLines;
        std::vector<std::string> lines;
    } rows[] = {
        {"a\r\nb", true, {"[a]", "[b]", "none"}},
        {"a\r\nb", false, {"[a]", "[]", "[b]", "none"}},
        {"\n\n\x01x\xc3\xa9\n", true, {"[x\xc3\xa9]", "none"}},
        {"", true, {"none"}},
        {"a\xff", true, {"[a\xef\xbf\xbd]", "none"}}, // ill-formed UTF-8: U+FFFD
    };
    for (const auto& row : rows)
    {
        ByteReader* reader = Over(row.bytes);
        std::vector<std::string> lines;
        // One read for each expected line. For "a\r\nb" without skipping, the LF left behind by
        // the CR forms the "[]" between "[a]" and "[b]".
        for (size_t i = 0; i < row.lines.size(); ++i)
            lines.push_back(Line(reader->ReadLine(row.skipEmptyLines)));
        EXPECT_EQ(row.lines, lines) << row.bytes;
        // The final "none" read leaves the offset at the end of the data, so there is nothing left
        // to read.
        EXPECT_FALSE(reader->GetCanRead());
    }
    // A reader without an array behaves as one at the end of its data.
    EXPECT_FALSE(ByteReader::New(nullptr)->GetCanRead());
    EXPECT_EQ(nullptr, ByteReader::New(nullptr)->ReadLine());
}

TEST_F(ByteReaderTests, RecordsSplitAtCommasOutsideQuotes)
{
    const struct
    {
        const char* bytes;
        std::vector<std::string> fields;
    } rows[] = {
        {"a,\"b,c\",d", {"a", "b,c", "d"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,b,", {"a", "b", ""}},
        {"key,\"two\nlines\",end", {"key", "two\nlines", "end"}},
        {"k,\"open\r\nline\"", {"k", "open\n\nline"}}, // CR LF inside quotes: the LF is an empty line
        {"esc\\naped,x", {"esc\naped", "x"}},
        {"\n\nsingle", {"single"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.fields, Fields(Over(row.bytes)->ReadCSV())) << row.bytes;

    // One record after another into the one shared list; none at the end, also inside an open quote.
    ByteReader* reader = Over("a,b\nc\n");
    // The pointer is kept on purpose: the second call answers the same list, so `first` then shows
    // the record "c" instead of "a","b".
    ByteReader::StringList* first = reader->ReadCSV();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Fields(first));
    EXPECT_EQ(first, reader->ReadCSV());
    EXPECT_EQ((std::vector<std::string>{"c"}), Fields(first));
    // The last LF was consumed along with "c", so this call finds the cursor at the end and does
    // not produce an empty record.
    EXPECT_EQ(nullptr, reader->ReadCSV());
    EXPECT_EQ(nullptr, Over("x,\"never closed\nstill open")->ReadCSV());
}

TEST_F(ByteReaderTests, DictionariesSkipCommentsAndLinesWithoutBothParts)
{
    // "empty=" has no value part and "=value" no key part, so both are dropped. "a=b" stays whole
    // because only the first "=" splits, and the second "name" replaces the first. That leaves
    // three keys.
    ByteReader* reader = Over("// comment = no\nname = Oxbel \nempty=\n=value\nnoequals\nmulti = a=b\nname=Later\nbreak = one\\ntwo\n");
    ByteReader::StringMap* map = reader->ReadDictionary();
    std::map<std::string, std::string> read;
    // The keys expected to be absent are looked up too; those not found stay out of `read`, so the
    // map comparison covers both cases.
    for (const char* key : {"name", "empty", "multi", "break", "// comment", ""})
        if (Tarnix::String* value = nullptr; map->TryGetValue(Text(key), value))
            read[key] = Utf8(value);
    EXPECT_EQ((std::map<std::string, std::string>{{"name", "Later"}, {"multi", "a=b"}, {"break", "one\ntwo"}}), read);
    EXPECT_EQ(3, map->Count());
}

TEST_F(ByteReaderTests, OpenReadsAWholeFileAndAMissingOneRaises)
{
    ScratchFolder folder;
    const std::string path = folder.Path() + "/table.txt";
    // Seven bytes without a closing line break: the second line is ended by the end of the data
    // alone.
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(7);
    std::memcpy(bytes->Data(), "k = v\nx", 7);
    Tarnix::File::WriteAllBytes(Text(path.c_str()), bytes);
    ByteReader* reader = ByteReader::Open(Text(path.c_str()));
    EXPECT_EQ("[k = v]", Line(reader->ReadLine()));
    EXPECT_EQ("[x]", Line(reader->ReadLine()));
    const std::string missing = folder.Path() + "/missing.txt";
    EXPECT_EQ("System.IO.FileNotFoundException: Could not find file '" + missing + "'.",
              Raised([&] { ByteReader::Open(Text(missing.c_str())); }));
}
} // namespace ByteReaderTest
