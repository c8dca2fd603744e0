#pragma once
// The errors collected for a shader: records kept in order (kind flag, file, platform, line,
// message), each distinct record once.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <set>

struct ShaderErrorRecord
{
    core::string message{kMemShader};
    core::string messageDetails{kMemShader};
    core::string file{kMemShader};
    int32_t line = -1;
    int32_t platform = 0;
    uint8_t kind = 0;
    uint8_t flag = 0;

    bool operator<(const ShaderErrorRecord& other) const;
};

class ShaderErrorSet
{
public:
    // A record with the message, no details or file, line -1 and flag 0; false when the set
    // already held an equal one.
    bool Add(const char* message, int32_t platform, uint8_t kind);
    const std::set<ShaderErrorRecord>& GetRecords() const { return m_Records; }
    bool IsEmpty() const { return m_Records.empty(); }
    void Clear() { m_Records.clear(); }

private:
    std::set<ShaderErrorRecord> m_Records;
};
