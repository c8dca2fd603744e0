#include "PlatformDependent/iPhonePlayer/SystemFonts.h"

#include "Platform/CoreText/CoreText.h"

#include <strings.h>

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

bool IPhoneSystemFontForCharacter(const char* family, bool bold, bool italic, uint32_t character, PlatformFontReceiver receive, void* context)
{
    CTInstalledFont match;
    if (!CTCopyFontForCharacter(family, bold, italic, character, match))
        return false;
    receive(context, Record(match));
    return true;
}

SystemFontInfo DescribeFont(const CTInstalledFont& font)
{
    SystemFontInfo info;
    info.name = font.fontName.c_str();
    info.familyName = font.familyName.c_str();
    info.styleName = font.styleName.c_str();
    info.path = font.path.c_str();
    info.bold = font.bold ? 1 : 0;
    info.italic = font.italic ? 1 : 0;
    return info;
}

SystemFontInfo IPhoneFindSystemFont(const core::string& family, bool bold, bool italic)
{
    CTInstalledFont match;
    // The family is the one mandatory attribute of the match.
    if (family.empty() || !CTCopyBestMatch(family.c_str(), bold, italic, match) || strcasecmp(match.familyName.c_str(), family.c_str()) != 0)
        return SystemFontInfo();
    return DescribeFont(match);
}
