#include "Platform/Crunch/CrunchKit.h"

// The kit is absent: no stream opens, and with no context handed out every other call fails.

CrunchUnpackContext CrunchUnpackBegin(const void*, uint32_t)
{
    return nullptr;
}

bool CrunchGetTextureInfo(CrunchUnpackContext, CrunchTextureInfo*)
{
    return false;
}

bool CrunchUnpackLevel(CrunchUnpackContext, void**, uint32_t, uint32_t, uint32_t)
{
    return false;
}

bool CrunchUnpackEnd(CrunchUnpackContext)
{
    return false;
}

const CrunchKitCalls& GetPlatformCrunchKit()
{
    static const CrunchKitCalls calls = { CrunchUnpackBegin, CrunchGetTextureInfo, CrunchUnpackLevel, CrunchUnpackEnd };
    return calls;
}
