#include "PlatformDependent/iPhonePlayer/SystemFonts.h"

#include "Platform/CoreText/CoreText.h"

namespace
{
PlatformFontRecord Record(const CTInstalledFont& font)
{
    PlatformFontRecord record;
    record.fontName = font.fontName.c_str();
    record.familyName = font.familyName.c_str();
    record.styleName = font.styleName.c_str();
    record.path = font.path.c_str();
    record.bold = font.bold;
    record.italic = font.italic;
    return record;
}
}

void IPhoneListSystemFonts(PlatformFontReceiver receive, void* context)
{
    for (const CTInstalledFont& font : CTCopyInstalledFonts())
        receive(context, Record(font));
}

bool IPhoneSystemFontFallbacks(const char* family, bool bold, bool italic, PlatformFontReceiver receive, void* context)
{
    CTInstalledFont match;
    if (!CTCopyBestMatch(family, bold, italic, match))
        return false;
    receive(context, Record(match));
    return true;
}
