/*
 * Filters zeros out of a list in one pass and touches the destination only once a non-zero entry
 * turns up.
 */
#include "Runtime/Utilities/CopyNonZero.h"

#include "Runtime/Utilities/dynamic_array.h"

bool CopyNonZero(const dynamic_array<int32_t>& source, size_t maximum, dynamic_array<int32_t>& destination)
{
    const size_t count = source.size() < maximum ? source.size() : maximum;
    bool copied = false;
    for (size_t i = 0; i < count; ++i)
    {
        if (source[i] == 0)
            continue;
        if (!copied)
        {
            // source may be destination itself: nothing is lost when the values are kept aside.
            if (&source == &destination)
            {
                // The scan resumes at i, since everything before it was zero: { 0, 7, 8 } keeps 7
                // and 8 from index 1 on.
                dynamic_array<int32_t> kept(destination.get_memory_label());
                for (size_t k = i; k < count; ++k)
                    if (source[k] != 0)
                        kept.push_back(source[k]);
                destination = kept;
                return true;
            }
            destination.clear();
            copied = true;
        }
        destination.push_back(source[i]);
    }
    return copied;
}
