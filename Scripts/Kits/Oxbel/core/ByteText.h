#pragma once
// The byte reader's formats over plain bytes (UTF-8 text): lines ended by CR or LF (one byte
// consumed), key = value lines, and comma-separated values with double-quoted fields. Pure C++:
// the reader decodes what these cut out, and the fuzz target runs them on any bytes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Oxbel::ByteText
{
struct Cursor
{
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t offset = 0;

    bool CanRead() const { return data != nullptr && offset < length; }
};

// The next line's bytes, or false at the end (the offset then at the end). Skipping empty lines
// first passes every byte below 32.
bool ReadLine(Cursor& cursor, bool skipEmptyLines, std::string& line);

// Every escaped line break replaced by a line break (ordinal, left to right).
void ReplaceEscapes(std::string& text);

// Trimmed key and value of each "key = value" line in order (a later key overwrites an earlier
// one where the caller stores them); comment lines and lines without both parts are skipped.
void ReadDictionary(Cursor& cursor, std::vector<std::pair<std::string, std::string>>& entries);

// The fields of the next record (a quoted field may run over lines, joined by a line break);
// false at the end of the data, also inside an open quoted field.
bool ReadCSV(Cursor& cursor, std::vector<std::string>& fields);
} // namespace Oxbel::ByteText
