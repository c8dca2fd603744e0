#include "PlatformDependent/iPhonePlayer/StringConversions.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/UTF8Text.h"

#include <string>
#include <string_view>

namespace
{
    bool IsValidUTF8(std::string_view text)
    {
        for (size_t at = 0; at < text.size();)
        {
            const UTF8Decoded decoded = DecodeUTF8(text, at);
            if (!decoded.valid)
                return false;
            at += decoded.length;
        }
        return true;
    }
}

core::string TrelmNSStringToEngineString(const NSString* text)
{
    if (text == nullptr)
        return core::string();
    const char* bytes = text->UTF8String();
    return IsValidUTF8(bytes) ? core::string(bytes) : core::string();
}

NSString* TrelmUTF8ToNSString(const char* text)
{
    const std::string_view view(text != nullptr ? text : "");
    return new NSString(IsValidUTF8(view) ? std::string(view) : std::string());
}

NSString* TrelmEngineStringToNSString(const core::string& text)
{
    return TrelmUTF8ToNSString(text.c_str());
}
