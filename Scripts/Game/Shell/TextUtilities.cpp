/*
 * Converts text for the game's scripts: dictionaries to percent-encoded queries, seconds to clock
 * strings, a data path to a storage folder path, and CSV text to a grid and back to a log. Most of
 * the work is done on UTF-8 std::string, entered through Utf8Of and left through Text, while the
 * path cut runs on UTF-16 units. The time formatters meet in TwoDigits and Format, and the CSV
 * parsers in Fields.
 */
#include "Scripts/Game/Shell/TextUtilities.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/JsonHelper.h"

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::String;

namespace
{
String* Text(const std::string& utf8)
{
    return String::NewWithLength(utf8.data(), utf8.size());
}

// A component as the format's two digits: "05", "-01" (a negative span's components are
// negative).
std::string TwoDigits(int64_t value)
{
    // The sign is taken off before padding; otherwise "-1" would already count as two characters
    // and get no zero.
    const int64_t magnitude = value < 0 ? -value : value;
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// The format text with "{i}" replaced by argument i.
std::string Format(const char* format, const std::vector<std::string>& arguments)
{
    std::string text = format;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string marker = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted argument, so an argument that contains its own
        // marker is not expanded again and cannot loop forever.
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + arguments[i].size()))
            text.replace(at, marker.size(), arguments[i]);
    }
    return text;
}

constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kMillisecondsPerMinute = 60 * kMillisecondsPerSecond;
constexpr int64_t kMillisecondsPerHour = 60 * kMillisecondsPerMinute;

// A time span's hours, minutes and seconds components of a millisecond count.
struct Components
{
    // Each component carries the sign of the whole span: -61000 ms gives 0, -1 and -1.
    int64_t hours;
    int64_t minutes;
    int64_t seconds;
};

Components Split(int64_t milliseconds)
{
    // Division truncates toward zero and whole days are dropped: 90,000,000 ms is 25 hours, so
    // hours becomes 1.
    return {(milliseconds / kMillisecondsPerHour) % 24, (milliseconds / kMillisecondsPerMinute) % 60, (milliseconds / kMillisecondsPerSecond) % 60};
}

[[noreturn]] void RaiseOutOfRange(const char* what)
{
    Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), what);
}

const std::regex& FieldPattern()
{
    // Built once, on the first call, and shared from then on, because compiling a regex costs far
    // more than matching one short line.
    static const std::regex pattern(GameNames::kCsvFieldPattern, std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    // One match is one field. Group 1 wins whenever it took part in the match, even if it is
    // empty; otherwise group 2 supplies the text.
    for (std::sregex_iterator match(line.begin(), line.end(), FieldPattern()), end; match != end; ++match)
        fields.push_back((*match)[1].matched ? (*match)[1].str() : (*match)[2].str());
    return fields;
}

std::vector<std::string> Lines(const std::string& text)
{
    // Only the first character of the separator constant splits the text.
    const char separator = GameNames::kCsvLineSeparator[0];
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start))
    {
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The rest after the last separator is always added, so empty text gives one empty line and
    // text ending in a separator gives a final empty line.
    lines.push_back(text.substr(start));
    return lines;
}

std::string Unescaped(std::string field)
{
    const std::string escape = GameNames::kCsvEscape;
    const std::string replacement = GameNames::kCsvEscapeReplacement;
    // Continues after the replacement, so replaced text is never read as the start of another
    // escape.
    for (size_t at = field.find(escape); at != std::string::npos; at = field.find(escape, at + replacement.size()))
        field.replace(at, escape.size(), replacement);
    return field;
}

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string PercentEncoded(const std::string& utf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Works byte by byte on UTF-8, so one character may give several escapes: "é" is C3 A9 and
    // becomes "%C3%A9". The bytes must be unsigned, or c >> 4 could be negative for bytes from
    // 0x80 up and index outside kHex.
    for (unsigned char c : utf8)
    {
        if (Unreserved(c))
            encoded += static_cast<char>(c);
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}
} // namespace

String* TextResource::Load(String* path)
{
    // The path is passed on unchecked; how null or an unknown path is treated is up to JsonHelper.
    return JsonHelper::ResourceText(path);
}

QueryText::TextMap* QueryText::ToDictionary(Tarnix::ArrayOf<String*>* keys, Tarnix::ArrayOf<String*>* values)
{
    TextMap* map = TextMap::New();
    if (keys == nullptr || values == nullptr)
        Tarnix::Raise(nullptr);
    // Arrays of different length are not an error here: the caller gets an empty map, not the
    // pairs that would match.
    if (keys->GetLength() != values->GetLength())
        return map;
    for (int32_t i = 0; i < keys->GetLength(); ++i)
        map->Add((*keys)[i], (*values)[i]);
    return map;
}

String* QueryText::ToQuery(TextMap* map)
{
    if (map == nullptr)
        Tarnix::Raise(nullptr);
    // The prefix is written even for an empty map, which therefore yields the prefix alone.
    std::string query = GameNames::kQueryPrefix;
    bool first = true;
    for (auto& entry : *map)
    {
        if (!first)
            query += GameNames::kQueryListSeparator;
        first = false;
        // Keys and values are encoded one by one and the separators added raw; encoding the joined
        // text would escape separators outside the unreserved set too.
        query += PercentEncoded(Tarnix::Utf8Of(entry.m_Key)) + GameNames::kQueryPairSeparator + PercentEncoded(Tarnix::Utf8Of(entry.m_Value));
    }
    return Text(query);
}

String* QueryText::Escape(String* text)
{
    return Text(PercentEncoded(Tarnix::Utf8Of(text)));
}

String* TextUtil::FormatHms(int32_t seconds)
{
    // Computed in 64 bits, since more than 2,147,483 seconds would not fit an int32 as
    // milliseconds. 3661 gives "01", "01", "01".
    const Components parts = Split(static_cast<int64_t>(seconds) * kMillisecondsPerSecond);
    return Text(Format(GameNames::kFormatHms, {TwoDigits(parts.hours), TwoDigits(parts.minutes), TwoDigits(parts.seconds)}));
}

String* TextUtil::FormatHmsDouble(double seconds)
{
    // Tested before the range check, which NaN would also fail, so that it raises its own
    // exception type.
    if (std::isnan(seconds))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "TimeSpan does not accept floating point Not-a-Number values.");
    // The time span's range: 64-bit ticks of 100 ns.
    const double milliseconds = std::round(seconds * 1000.0);
    // The limit is in milliseconds. The condition is met by neither infinity, and it must come
    // before the cast, because converting a double outside int64's range is undefined.
    constexpr double kLimit = 922337203685477.0;
    if (!(milliseconds <= kLimit && milliseconds >= -kLimit))
        RaiseOutOfRange("TimeSpan overflowed because the duration is too long.");
    // Rounding to whole milliseconds can carry over: 59.9996 becomes 60000 ms and shows as one
    // minute and 0 seconds, while 59.9994 stays at 59 seconds.
    const Components parts = Split(static_cast<int64_t>(milliseconds));
    return Text(Format(GameNames::kFormatHmsDouble, {TwoDigits(parts.hours), TwoDigits(parts.minutes), TwoDigits(parts.seconds)}));
}

String* TextUtil::FormatMs(int32_t seconds)
{
    // Hours are dropped, not added to the minutes: 3661 seconds gives "01" and "01", the same as
    // 61 seconds.
    const int64_t milliseconds = static_cast<int64_t>(seconds) * kMillisecondsPerSecond;
    return Text(Format(GameNames::kFormatMs, {TwoDigits((milliseconds / kMillisecondsPerMinute) % 60), TwoDigits((milliseconds / kMillisecondsPerSecond) % 60)}));
}

String* TextUtil::StorageFolderPath()
{
    return StorageFolderPathOf(TE::Application::GetDataPath());
}

String* TextUtil::StorageFolderPathOf(String* dataPath)
{
    if (dataPath == nullptr)
        Tarnix::Raise(nullptr);
    // Counted in UTF-16 units, as the runtime's strings are.
    const int32_t kept = dataPath->GetLength() - 5;
    if (kept < 0)
        RaiseOutOfRange("length");
    // Looks for the last slash before the final five units. "C:/Game/App_Data" has 16 units, so
    // the search starts at index 10, stops at the slash at index 7 and keeps "C:/Game" for the
    // suffix.
    int32_t cut = kept - 1;
    while (cut >= 0 && dataPath->GetChars()[cut] != u'/')
        --cut;
    // Also reached when the path has exactly five units, since the search then starts at -1.
    if (cut < 0)
        RaiseOutOfRange("length");
    return Text(Tarnix::Utf8Of(String::NewUtf16(dataPath->GetChars(), cut)) + GameNames::kStorageFolderSuffix);
}

Tarnix::ArrayOf<String*>* CsvTable::ParseLine(String* line)
{
    if (line == nullptr)
        Tarnix::Raise(nullptr);
    const std::vector<std::string> fields = Fields(Tarnix::Utf8Of(line));
    auto* array = Tarnix::ArrayOf<String*>::New(static_cast<int32_t>(fields.size()));
    // Fields go in as matched; unlike ParseGrid, this method does not run them through Unescaped.
    for (size_t i = 0; i < fields.size(); ++i)
        Tarnix::Collector::StoreReference(&(*array)[static_cast<int32_t>(i)], Text(fields[i]));
    return array;
}

CsvTable::Grid* CsvTable::ParseGrid(String* text)
{
    if (text == nullptr)
        Tarnix::Raise(nullptr);
    const std::vector<std::string> lines = Lines(Tarnix::Utf8Of(text));
    size_t width = 0;
    // A first pass finds the widest line, because the columns must exist before cells are filled;
    // the second pass parses each line again.
    for (const std::string& line : lines)
        width = std::max(width, Fields(line).size());
    const auto rows = static_cast<int32_t>(lines.size() + 1);
    // Indexed column first, as grid[x][y], with one spare column and one spare row: two lines of
    // up to three fields give 4 columns of 3 rows. Spare cells, and those past the end of a short
    // line, are not written here.
    auto* grid = Grid::New(static_cast<int32_t>(width + 1));
    for (int32_t x = 0; x < grid->GetLength(); ++x)
        Tarnix::Collector::StoreReference(&(*grid)[x], Column::New(rows));
    for (size_t y = 0; y < lines.size(); ++y)
    {
        const std::vector<std::string> fields = Fields(lines[y]);
        for (size_t x = 0; x < fields.size(); ++x)
            Tarnix::Collector::StoreReference(&(*(*grid)[static_cast<int32_t>(x)])[static_cast<int32_t>(y)], Text(Unescaped(fields[x])));
    }
    return grid;
}

void CsvTable::LogGrid(Grid* grid)
{
    if (grid == nullptr)
        Tarnix::Raise(nullptr);
    const int32_t columns = grid->GetLength();
    // The row count comes from the first column; an empty grid or a null first column logs an
    // empty text.
    const int32_t rows = columns > 0 && (*grid)[0] != nullptr ? (*grid)[0]->GetLength() : 0;
    std::string text;
    // Both loops stop one short of the end, which leaves out the spare row and column that
    // ParseGrid adds.
    for (int32_t y = 0; y + 1 < rows; ++y)
    {
        for (int32_t x = 0; x + 1 < columns; ++x)
        {
            Column* column = (*grid)[x];
            if (column != nullptr && y < column->GetLength())
                text += Tarnix::Utf8Of((*column)[y]);
            // Written even when the column is null or too short, so later cells keep their
            // position in the row.
            text += GameNames::kCsvCellSeparator;
        }
        text += GameNames::kCsvLineSeparator;
    }
    TE::Debug::Log(Text(text));
}

void RegisterTextUtilities(Tarnix::Image* game)
{
    using namespace Tarnix;
    using TE::RegistrationHelpers::kStaticClass;
    ClassBuilder<TextResource>(game, GameNames::kNamespace, "TextResource", kStaticClass).Method("Load", &TextResource::Load);
    ClassBuilder<QueryText>(game, GameNames::kNamespace, "QueryText", kStaticClass)
        .Method("ToDictionary", &QueryText::ToDictionary)
        .Method("ToQuery", &QueryText::ToQuery)
        .Method("Escape", &QueryText::Escape);
    ClassBuilder<TextUtil>(game, GameNames::kNamespace, "TextUtil", kStaticClass)
        .Method("FormatHms", &TextUtil::FormatHms)
        .Method("FormatHmsDouble", &TextUtil::FormatHmsDouble)
        .Method("FormatMs", &TextUtil::FormatMs)
        .Method("StorageFolderPath", &TextUtil::StorageFolderPath)
        .Method("StorageFolderPathOf", &TextUtil::StorageFolderPathOf);
    ClassBuilder<CsvTable>(game, GameNames::kNamespace, "CsvTable", kStaticClass)
        .Method("ParseLine", &CsvTable::ParseLine)
        .Method("ParseGrid", &CsvTable::ParseGrid)
        .Method("LogGrid", &CsvTable::LogGrid);
    // Kept in a named builder because RegisterSingletonStatics needs the same one after the
    // methods are added.
    ClassBuilder<IdleSingleton> idle(game, GameNames::kNamespace, "IdleSingleton");
    idle.Method("Start", &IdleSingleton::Start, MethodAttributes::Private)
        .Method("OnEnable", &IdleSingleton::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &IdleSingleton::OnDisable, MethodAttributes::Private);
    RegisterSingletonStatics<IdleSingleton>(idle);
}
} // namespace Game
