#pragma once
// The XR pre-initialisation queries a graphics set-up may ask before the device exists
// (SetIXRPreInit); answered by the provider the boot option's pre-init library registered, or by
// fallbacks. Any thread.

#include <cstdint>

class IXRPreInit
{
public:
    virtual ~IXRPreInit() = default;
    virtual int32_t QueryValue(uint64_t* value) = 0;
    virtual int32_t QueryValueForPair(uint64_t first, uint64_t second, uint64_t* value) = 0;
    // capacity characters of buffer; *count the characters written with the NUL.
    virtual int32_t QueryFirstText(uint32_t capacity, uint32_t* count, char* buffer) = 0;
    virtual int32_t QuerySecondText(uint32_t capacity, uint32_t* count, char* buffer) = 0;
};
