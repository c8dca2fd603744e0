/*
 * Cuts lines, key = value pairs and comma-separated records out of raw bytes by moving the
 * caller's cursor forward. ReadLine is the base of the other two readers, which turn escaped line
 * breaks into real ones after a line has been cut, so an escape never ends a line. ReadCSV keeps
 * its scan state only within one call, and the cursor is what carries over from record to record.
 * Nothing is decoded here: the delimiters are single ASCII bytes, which cannot occur inside a
 * multi-byte UTF-8 sequence.
 */
#include "Scripts/Kits/Oxbel/core/ByteText.h"

#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"

#include <cstring>

namespace Oxbel::ByteText
{
namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The range is half open. When it holds nothing but white space, begin meets end and the result is
// empty.
std::string Trimmed(const std::string& text, size_t begin, size_t end)
{
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The field between the quotes, each doubled quotation mark one.
std::string Unquoted(const std::string& line, size_t begin, size_t end)
{
    std::string field;
    field.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
    {
        field += line[i];
        // The first quotation mark of a pair has just been written and the second is stepped over:
        // say ""hi"" becomes say "hi".
        if (line[i] == '"' && i + 1 < end && line[i + 1] == '"')
            ++i;
    }
    return field;
}
} // namespace

bool ReadLine(Cursor& cursor, bool skipEmptyLines, std::string& line)
{
    if (!cursor.data)
        return false;
    // This also strips control bytes at the start of a line with text, so a leading tab is lost. A
    // space is 32 and stops the skipping, so a line of spaces counts as a line.
    if (skipEmptyLines)
        while (cursor.offset < cursor.length && cursor.data[cursor.offset] < 32)
            ++cursor.offset;
    if (cursor.offset >= cursor.length)
    {
        cursor.offset = cursor.length;
        return false;
    }
    const uint8_t* start = cursor.data + cursor.offset;
    int32_t end = cursor.offset;
    while (end < cursor.length && cursor.data[end] != '\r' && cursor.data[end] != '\n')
        ++end;
    line.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(end - cursor.offset));
    // One terminator byte is consumed. After the CR of a CR LF pair the offset stands on the LF,
    // which the next call skips or answers as an empty line.
    cursor.offset = end < cursor.length ? end + 1 : end;
    return true;
}

void ReplaceEscapes(std::string& text)
{
    const size_t escapedLength = std::strlen(Texts::kEscapedLineBreak);
    size_t at = text.find(Texts::kEscapedLineBreak);
    if (at == std::string::npos)
        return;
    std::string replaced;
    replaced.reserve(text.size());
    size_t from = 0;
    for (; at != std::string::npos; at = text.find(Texts::kEscapedLineBreak, from))
    {
        replaced.append(text, from, at - from);
        replaced += Texts::kLineBreak;
        // The search goes on behind the escape in the source text, so inserted line breaks are not
        // scanned again.
        from = at + escapedLength;
    }
    replaced.append(text, from, std::string::npos);
    text.swap(replaced);
}

void ReadDictionary(Cursor& cursor, std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string line;
    const size_t prefixLength = std::strlen(Texts::kCommentPrefix);
    while (cursor.CanRead() && ReadLine(cursor, true, line))
    {
        if (line.compare(0, prefixLength, Texts::kCommentPrefix) == 0)
            continue;
        // Split at the first "=" into at most two parts, empty parts dropped: both must remain.
        const size_t equals = line.find('=');
        // The test comes before trimming: "k=" is dropped, while "k= " passes and gives an empty
        // value.
        if (equals == std::string::npos || equals == 0 || equals + 1 == line.size())
            continue;
        // Trimmed before the escapes are replaced, so an escaped line break at either end of the
        // value survives.
        std::string value = Trimmed(line, equals + 1, line.size());
        ReplaceEscapes(value);
        entries.emplace_back(Trimmed(line, 0, equals), std::move(value));
    }
}

bool ReadCSV(Cursor& cursor, std::vector<std::string>& fields)
{
    fields.clear();
    std::string line;
    std::string next;
    bool insideQuotes = false;
    size_t wordStart = 0;
    size_t scanFrom = 0;
    while (cursor.CanRead())
    {
        if (insideQuotes)
        {
            if (!ReadLine(cursor, false, next))
                return false;
            ReplaceEscapes(next);
            // What was scanned stays scanned: the open field's bytes held no closing quote.
            scanFrom = line.size();
            // The line only grows at its end, so wordStart still points at the open field's first
            // byte and the finished field is cut from one string.
            line += Texts::kLineBreak;
            line += next;
        }
        else
        {
            if (!ReadLine(cursor, true, line))
                return false;
            ReplaceEscapes(line);
            wordStart = 0;
            scanFrom = 0;
        }
        const size_t size = line.size();
        for (size_t i = scanFrom; i < size; ++i)
        {
            const char c = line[i];
            if (c == ',')
            {
                if (!insideQuotes)
                {
                    fields.push_back(line.substr(wordStart, i - wordStart));
                    wordStart = i + 1;
                }
            }
            else if (c == '"')
            {
                if (!insideQuotes)
                {
                    wordStart = i + 1;
                    insideQuotes = true;
                }
                else if (i + 1 >= size)
                {
                    // A closing quote as the last byte ends the record here; falling through to
                    // the code after the loop would add a further field.
                    fields.push_back(Unquoted(line, wordStart, i));
                    return true;
                }
                else if (line[i + 1] == '"')
                    ++i;
                else
                {
                    fields.push_back(Unquoted(line, wordStart, i));
                    insideQuotes = false;
                    if (line[i + 1] == ',')
                    {
                        // The comma behind a closing quote is stepped over, otherwise the loop
                        // would take it as the end of another, empty field. In "b,c",d the next
                        // field starts at d.
                        ++i;
                        wordStart = i + 1;
                    }
                }
            }
        }
        if (wordStart < size)
        {
            // The record goes on in the next line: the outer loop appends it and resumes the scan
            // with the quote still open.
            if (insideQuotes)
                continue;
            // The text after the last comma is the last field. When nothing follows the comma, as
            // in a,b, the branch below adds an empty third field.
            fields.push_back(line.substr(wordStart));
        }
        else
            fields.emplace_back();
        return true;
    }
    return false;
}
} // namespace Oxbel::ByteText
