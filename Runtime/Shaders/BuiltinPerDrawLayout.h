#pragma once
// The built-in per-draw data of a "TrelmPerDraw" constant buffer: ten groups of fixed layout
// (object matrices, LOD fade, lightmap, probe terms, ...). PerDrawLayoutValidator checks that every
// group a sub-shader's buffers hold is contiguous and in the fixed order, and yields the layout
// per-draw data must follow. Errors are not logged: the code and name stay for the caller; only
// a buffer size no device binds, which is damaged data, is also logged.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

constexpr int kPerDrawGroupCount = 10;
// The largest constant buffer a device binds (4096 rows of 16 bytes); the check's byte map takes
// two bytes per buffer byte, so a size read from data must not reach it unbounded.
constexpr int32_t kMaxPerDrawBufferSize = 65536;

// Error codes of the check.
enum PerDrawLayoutError : int32_t
{
    kPerDrawOK = 0,
    kPerDrawTooFewColumns = 3,
    kPerDrawMisalignedFull = 4,
    kPerDrawMisalignedHalf = 5,
    kPerDrawPastBufferEnd = 6,
    kPerDrawOverlap = 7,
    kPerDrawBufferSizeMismatch = 8,
    kPerDrawBadType = 13,
    // A buffer larger than kMaxPerDrawBufferSize: refused before its byte map is allocated.
    kPerDrawBufferTooLarge = 14,
    kPerDrawMustBeFull = 17,
    kPerDrawMixedPrecision = 18,
};

// A member of a compiled stage's constant buffer: type 0 is 32-bit float, 3 is 16-bit float.
struct PerDrawParam
{
    int32_t name;
    int32_t offset;
    int32_t type;
    int32_t columns;
};

struct PerDrawLayout
{
    PerDrawLayout() { Reset(); }
    void Reset();

    uint32_t groupMask;
    int32_t bufferSize;
    int32_t groupOffset[kPerDrawGroupCount];
    int32_t groupSize[kPerDrawGroupCount];
    bool halfPrecision;
};

// True when name is a parameter of a group (ASCII case ignored).
bool IsBuiltinPerRendererParamName(const char* name);
// The group holding the parameter's name and its position there; false when none.
bool FindBuiltinPerRendererParam(const PerDrawParam& param, int& group, int& position);

class PerDrawLayoutValidator
{
public:
    PerDrawLayoutValidator() { Reset(); }
    ~PerDrawLayoutValidator();
    PerDrawLayoutValidator(const PerDrawLayoutValidator&) = delete;
    PerDrawLayoutValidator& operator=(const PerDrawLayoutValidator&) = delete;

    void Reset();
    // The first size is the buffer's (a size above kMaxPerDrawBufferSize is logged and refused
    // with error 14); a later other size is error 8.
    void BeginBuffer(int32_t size);
    void AddParam(const PerDrawParam& param);
    void Finish();
    void CopyResult(PerDrawLayout& layout) const;

    int32_t GetError() const { return m_Error; }
    const core::string& GetErrorName() const { return m_ErrorName; }

private:
    void SetError(int32_t code, const char* name);

    uint32_t m_GroupMask;
    int32_t m_Error;
    core::string m_ErrorName;
    int32_t m_BufferSize;
    int32_t m_HalfCount;
    int32_t m_FloatCount;
    // Two bytes per buffer byte: the covering parameter's group (0xFF free) and its position.
    uint8_t* m_ByteMap = nullptr;
    int32_t m_GroupOffset[kPerDrawGroupCount];
    int32_t m_GroupSize[kPerDrawGroupCount];
};
