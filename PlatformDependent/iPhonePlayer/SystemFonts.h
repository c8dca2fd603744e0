#pragma once
// The platform layer's installed fonts for the engine's font group (PlatformHooks): the list
// and the best match, and one family's font as the text renderer describes it, over the
// CoreText stand-in. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <cstdint>

struct CTInstalledFont;

void IPhoneListSystemFonts(PlatformFontReceiver receive, void* context);
bool IPhoneSystemFontFallbacks(const char* family, bool bold, bool italic, PlatformFontReceiver receive, void* context);
bool IPhoneSystemFontForCharacter(const char* family, bool bold, bool italic, uint32_t character, PlatformFontReceiver receive, void* context);

// One installed font as the text renderer wants it; missing attributes are "".
struct SystemFontInfo
{
    core::string name;       // the PostScript name
    core::string familyName;
    core::string styleName;
    core::string path;       // the font file
    uint8_t bold = 0;
    uint8_t italic = 0;
};

SystemFontInfo DescribeFont(const CTInstalledFont& font);
// The installed font of that family closest to the traits; the empty record when the family is
// not installed (another family's substitute does not count).
SystemFontInfo IPhoneFindSystemFont(const core::string& family, bool bold, bool italic);
