#pragma once
// Reading one value for a shader: the material's sheet first, then the global one; ids at or
// above 2^30 come from the device's built-in values.

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstdint>

class ShaderPropertySheet;
struct ShaderTextureRecord;

enum ShaderLookupSource : int32_t
{
    kLookupFirstSheet = 0,
    kLookupSecondSheet = 1,
    kLookupBuiltin = 2, // a built-in value of the device, or a built-in default texture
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

// The value is a ShaderTextureRecord. A sheet's texture serves when it is bound and its
// dimension fits (wanted 1 takes any); an unbound or unfitting one falls back on its declared
// built-in default ("white", ...) when the device holds one that fits; found nowhere, the
// default texture of the wanted dimension (flaggedDefault picks the flagged records).
ShaderLookupResult LookupTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                                         int32_t wantedDimension, bool flaggedDefault);
// The sheet's record of id, or its built-in default when the record holds no fitting texture
// and declares one (null when the device has none that fits); null without an entry.
const ShaderTextureRecord* LookupMaterialTexture(const ShaderPropertySheet& sheet, int32_t id, int32_t wantedDimension);
// The device's built-in texture of a built-in texture id; null when the id names none, the
// record holds no texture, or its dimension is not the wanted one (wanted 1 takes any).
const ShaderTextureRecord* GetBuiltinTexture(int32_t id, int32_t wantedDimension);

// A property whose buffer is 0 is passed over for the next sheet. The value of a constant
// buffer is its three words (buffer, offset, size), of a buffer its handle.
ShaderLookupResult LookupConstantBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id);
ShaderLookupResult LookupBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id);
