#include "Runtime/Core/Containers/StringHash.h"

// The implementation compiled in here: a lookup's hash of a short name is then a few
// multiplies, not a call into the shared library and its generic entry.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace core
{
    uint32_t HashStringBytes(std::string_view text)
    {
        return XXH32(text.data(), text.size(), 0x8F37154Bu);
    }
}
