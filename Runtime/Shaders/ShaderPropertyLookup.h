#pragma once
// Reading one value for a shader: the material's sheet first, then the global one; ids at or
// above 2^30 come from the device's built-in values.

#include <cstdint>

class ShaderPropertySheet;

enum ShaderLookupSource : int32_t
{
    kLookupFirstSheet = 0,
    kLookupSecondSheet = 1,
    kLookupBuiltin = 2,
    kLookupNoProperty = 3,
    kLookupNotFound = 4,
};

struct ShaderLookupResult
{
    const void* value;
    int32_t index; // byte offset in the sheet's values, the built-in index, or -1
    int32_t count;
    int32_t source; // ShaderLookupSource
};

// Either sheet may be null. A matrix found nowhere reads as the identity; id -1 as zero.
ShaderLookupResult LookupFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id);
ShaderLookupResult LookupVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id);
ShaderLookupResult LookupMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id);
// The float a lookup yields (the first component of a vector or matrix).
float ReadFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id);
