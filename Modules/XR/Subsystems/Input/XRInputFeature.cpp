/*
 * Gives the byte size of each built-in feature type and hashes usage names into ids.
 */
#include "Modules/XR/Subsystems/Input/XRInputFeature.h"

#include <cstring>
#include <xxhash.h>

uint32_t GetFeatureTypeSize(int32_t type)
{
    switch (type)
    {
        case kTrelmXRInputFeatureTypeBinary: return 1;
        case kTrelmXRInputFeatureTypeDiscreteStates: return 4;
        case kTrelmXRInputFeatureTypeAxis1D: return 4;
        case kTrelmXRInputFeatureTypeAxis2D: return 8;
        case kTrelmXRInputFeatureTypeAxis3D: return 12;
        case kTrelmXRInputFeatureTypeRotation: return 16;
        case kTrelmXRInputFeatureTypeHand: return 104;
        case kTrelmXRInputFeatureTypeBone: return 32;
        case kTrelmXRInputFeatureTypeEyes: return 76;
        // Custom features land here too, so 0 does not by itself mean a bad type.
        default: return 0;
    }
}

uint32_t XRInputUsageId(const char* name)
{
    // A null name gives id 0 without reaching strlen.
    return name != nullptr ? XXH32(name, strlen(name), kXRInputUsageSeed) : 0;
}
