#pragma once
// CoreText stand-in: the installed fonts and the best installed match for a family, as the
// platform layer asks for them, answered by fontconfig. Main thread.

#include <cstdint>
#include <string>
#include <vector>

struct CTInstalledFont
{
    std::string fontName;   // the PostScript name, else the full name
    std::string familyName;
    std::string styleName;
    std::string path;
    bool bold = false;      // weight at least bold
    bool italic = false;    // slant other than roman
};

// Every font file fontconfig lists (one record per face it names).
std::vector<CTInstalledFont> CTCopyInstalledFonts();
// fontconfig's best match for the family and traits; it may substitute another family (the
// caller compares). False when fontconfig has no font at all.
bool CTCopyBestMatch(const char* family, bool bold, bool italic, CTInstalledFont& match);
// The first font, in fontconfig's order for the family and traits (the family as fontconfig
// resolves it, then its fallbacks), that has the character. False when no installed font has it.
bool CTCopyFontForCharacter(const char* family, bool bold, bool italic, uint32_t character, CTInstalledFont& match);
