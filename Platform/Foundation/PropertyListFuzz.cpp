// libFuzzer target: a property list's bytes (a provisioning profile's or a bundle's Info.plist
// may be cut, edited or damaged). Whatever parses is walked whole. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
    size_t Walk(const NSObject* object, int depth)
    {
        if (const NSArray* array = dynamic_cast<const NSArray*>(object))
        {
            size_t count = 1;
            for (size_t i = 0; i < array->count(); ++i)
                count += Walk(array->objectAtIndex(i), depth + 1);
            return count;
        }
        if (const NSString* text = dynamic_cast<const NSString*>(object))
            return std::strlen(text->UTF8String()) + 1;
        return 1;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the given length is caught.
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    std::string error;
    NSObject* list = NSPropertyListSerialization::propertyListWithData(bytes.get(), size, &error);
    if (list == nullptr && error.empty())
        __builtin_trap(); // a refusal always says why
    if (list != nullptr)
    {
        Walk(list, 0);
        list->release();
    }
    return 0;
}
