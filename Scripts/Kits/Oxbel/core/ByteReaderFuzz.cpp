// The byte reader's formats on any bytes: lines both ways, key = value data and CSV records to
// the end of the data.
#include "Scripts/Kits/Oxbel/core/ByteText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    using namespace Oxbel::ByteText;
    const int32_t length = static_cast<int32_t>(size);
    std::string line;
    for (bool skip : {true, false})
    {
        Cursor cursor{data, length, 0};
        while (ReadLine(cursor, skip, line))
            if (cursor.offset > length)
                __builtin_trap();
    }
    Cursor dictionary{data, length, 0};
    std::vector<std::pair<std::string, std::string>> entries;
    ReadDictionary(dictionary, entries);
    if (entries.size() > size)
        __builtin_trap();
    Cursor csv{data, length, 0};
    std::vector<std::string> fields;
    while (ReadCSV(csv, fields))
        if (fields.empty())
            __builtin_trap();
    return 0;
}
