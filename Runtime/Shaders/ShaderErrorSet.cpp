/*
 * Orders error records and adds new ones, with the ordering alone deciding what counts as a
 * duplicate.
 */
#include "Runtime/Shaders/ShaderErrorSet.h"

#include <string_view>
#include <tuple>

bool ShaderErrorRecord::operator<(const ShaderErrorRecord& other) const
{
    // Records differing only in the details or the flag are one error.
    return std::make_tuple(kind, std::string_view(file), platform, line, std::string_view(message)) <
           std::make_tuple(other.kind, std::string_view(other.file), other.platform, other.line, std::string_view(other.message));
}

// File and line are the same for records made here, so only kind, platform and message tell them
// apart; a repeat leaves the stored record as it was.
bool ShaderErrorSet::Add(const char* message, int32_t platform, uint8_t kind)
{
    ShaderErrorRecord record;
    record.message = message;
    record.platform = platform;
    record.kind = kind;
    return m_Records.insert(std::move(record)).second;
}
