#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/SpookyHash.h"

void Hash128::Append(const void* data, size_t length)
{
    SpookyHash::Hash128(data, length, &first, &second);
}
