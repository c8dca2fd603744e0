/*
 * Gives sinks that do not override GetAddressOfMemory a logged error and a null answer.
 */
#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"

#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/Serialize/SerializationCaching/CacheWriterBase.cpp"

void* CacheWriterBase::GetAddressOfMemory()
{
    TRELM_ERROR("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
