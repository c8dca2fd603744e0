#pragma once
// Small helpers over the runtime's arrays that the kit's files share.
#include "Platform/Tarnix/Array.h"

namespace Pennaro
{
// The element count; 0 for null.
template<class T>
int32_t LengthOf(Tarnix::ArrayOf<T>* array)
{
    return array != nullptr ? static_cast<int32_t>(array->GetLength()) : 0;
}
} // namespace Pennaro
