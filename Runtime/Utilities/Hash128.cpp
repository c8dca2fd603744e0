/*
 * Chains data into the two halves, which serve as both seeds and output, and prints their memory
 * image as hex.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/Word.h"

void Hash128::Append(const void* data, size_t length)
{
    SpookyHash::Hash128(data, length, &first, &second);
}

core::string Hash128::ToString() const
{
    static_assert(sizeof(Hash128) == 16, "Hash128 is its two halves");
    char text[32];
    BytesToHex(this, sizeof(Hash128), text);
    return core::string(text, sizeof(text));
}
