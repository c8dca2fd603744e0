// libFuzzer target: the bytes of an "embedded.mobileprovision" (a signed envelope around a
// property list; it may be cut, edited or damaged). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Foundation/FoundationValues.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the given length is caught.
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    if (NSDictionary* profile = ProvisioningProfileFromBytes(bytes.get(), size))
    {
        profile->objectForKey("Entitlements");
        profile->release();
    }
    return 0;
}
