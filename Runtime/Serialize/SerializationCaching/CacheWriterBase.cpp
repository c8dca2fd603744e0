#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"

#include "Runtime/Logging/LogAssert.h"

void* CacheWriterBase::GetAddressOfMemory()
{
    DebugStringToFile("GetAddressOfMemory called on CacheWriterBase which does not support it", __FILE__, __LINE__, LogMode::kError);
    return nullptr;
}
