#pragma once
// The sub-program data record: one entry of a shader's program data, holding a variant's code,
// keyword names, vertex channels and parameter reflection. All integers are 32-bit little-endian;
// strings are a length and their bytes padded to 4. Outside bytes: every read is bounded by the
// record's end.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct SerializedSubProgram;
class ShaderGlobalKeywordMap;
class ShaderLocalKeywordMap;
class ShaderErrorSet;

// Versions: older records are refused; later ones add structures, texture extras, local keywords.
constexpr uint32_t kSubProgramDataOldestVersion = 201609010;
constexpr uint32_t kSubProgramDataStructsAfter = 201703279;
constexpr uint32_t kSubProgramDataTextureExtraAfter = 201708219;
constexpr uint32_t kSubProgramDataSamplerIndexFrom = 201802150;
constexpr uint32_t kSubProgramDataLocalKeywordsAfter = 201806139;
// The version the data builder writes.
constexpr uint32_t kSubProgramDataVersion = 201806140;

// Binding kinds of the record.
enum SubProgramBindingKind : uint32_t
{
    kBindingTexture = 0,
    kBindingConstantBuffer = 1,
    kBindingBuffer = 2,
    kBindingRandomWrite = 3,
    kBindingSampler = 4,
};

// One padded string at cursor (advanced past it); false when it does not fit before end.
bool ReadAlignedString(const uint8_t*& cursor, const uint8_t* end, core::string& text);
// The record's program type; 0 when it is shorter than 8 bytes or older than the oldest version.
int32_t ReadBinarySubProgramType(const uint8_t* begin, const uint8_t* end);
// A new sub-program (kMemShader) from the record, its keyword names entered into the maps;
// null when the record is refused or runs short. Invalid channel bindings are left out and
// reported into errors (when given).
SerializedSubProgram* ReadBinarySubProgram(const uint8_t* begin, const uint8_t* end, ShaderGlobalKeywordMap& global, ShaderLocalKeywordMap& local,
    ShaderErrorSet* errors = nullptr);
