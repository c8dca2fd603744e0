/*
 * Flattens the former IDs that the numbered types carry as attributes into one array sorted by
 * former ID, which lookups binary-search; while the array is empty, every lookup gives -1.
 */
#include "Runtime/Serialize/ReplacedClassMap.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

// An attribute's kind is recognised by the address of one of these records, so their contents play
// no part.
const TypeRecord kFormerClassIDsAttribute = TRELM_UNREGISTERED_TYPE_RECORD;
const TypeRecord kFormerClassIDAttribute = TRELM_UNREGISTERED_TYPE_RECORD;

namespace
{
    struct Replacement
    {
        int32_t former;
        int32_t current;
    };

    dynamic_array<Replacement> s_Replacements(kMemSerialization);
}

void BuildReplacedClassMap()
{
    s_Replacements.clear();
    TypeManager& types = GetTypeManager();
    for (uint32_t i = 0; i < types.GetNumberedTypeCount(); ++i)
    {
        const TypeRecord* type = types.GetTypeByRuntimeIndex(i);
        if (type == nullptr)
            continue;
        for (size_t a = 0; a < type->attributeCount; ++a)
        {
            const TypeAttribute& attribute = type->attributes[a];
            const int32_t* ids = static_cast<const int32_t*>(attribute.value);
            if (attribute.kind == &kFormerClassIDsAttribute)
            {
                // The count comes first: {2, 40, 41} on class 50 adds 40 -> 50 and 41 -> 50.
                for (int32_t k = 0; k < ids[0]; ++k)
                    s_Replacements.push_back(Replacement{ ids[1 + k], type->classID });
            }
            else if (attribute.kind == &kFormerClassIDAttribute)
                s_Replacements.push_back(Replacement{ ids[0], type->classID });
        }
    }
    // Lookups need this order. Being stable, the sort keeps the type with the lower runtime index
    // first when two name the same former ID, and lower_bound picks that one.
    std::stable_sort(s_Replacements.begin(), s_Replacements.end(),
        [](const Replacement& a, const Replacement& b) { return a.former < b.former; });
}

void ClearReplacedClassMap()
{
    s_Replacements.clear();
    s_Replacements.set_capacity(0);
}

int32_t FindReplacingClassID(int32_t classID)
{
    if (classID < 0)
        return -1;
    const Replacement* found = std::lower_bound(s_Replacements.begin(), s_Replacements.end(), classID,
        [](const Replacement& entry, int32_t id) { return entry.former < id; });
    // The search stops at the first former ID not below classID: with 40 and 60 stored, 50 lands
    // on 60, hence the equality test.
    return found != s_Replacements.end() && found->former == classID ? found->current : -1;
}
