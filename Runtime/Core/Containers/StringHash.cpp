#include "Runtime/Core/Containers/StringHash.h"

#include <xxhash.h>

namespace core
{
    uint32_t HashStringBytes(std::string_view text)
    {
        return XXH32(text.data(), text.size(), 0x8F37154Bu);
    }
}
