/*
 * Inverts the set's float bindings into a per-parameter table: every entry starts at -1, then each
 * non-muscle animator curve with path 0 is looked up by attribute hash.
 */
#include "Modules/Animation/AnimatorParameterCurves.h"

#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ValueArray.h"

#include <algorithm>

void MapParameterCurves(const orvane::ValueArrayConstant& parameters, const orvane::AnimationSetBindings& set, int32_t* map)
{
    std::fill(map, map + parameters.m_Count, -1);
    for (uint32_t b = 0; b < set.m_FloatBindingCount; ++b)
    {
        const GenericBinding& binding = set.m_FloatBindings[b];
        if (binding.typeID != GenericAnimationBindingCache::kAnimatorClassID || binding.path != 0 || IsMuscleBinding(binding))
            continue;
        const int32_t p = orvane::FindValueIndex(&parameters, binding.attribute);
        // Of two bindings for one parameter the later wins: bindings 2 and 5 leave 5.
        if (p >= 0)
            map[p] = int32_t(b);
    }
}
