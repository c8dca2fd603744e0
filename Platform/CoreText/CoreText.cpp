/*
 * Answers font questions through fontconfig and hands the results back as plain records. The
 * listing asks for all fonts with an unconstrained pattern, while the two match functions build a
 * pattern from family and traits, run fontconfig's substitutions over it and then take the best
 * font or walk a sorted list. Every result pattern passes through Record, which copies what it
 * needs, so no fontconfig memory reaches a caller.
 */
#include "Platform/CoreText/CoreText.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace
{
// fontconfig's configuration, loaded on the first question and released with the process.
FcConfig* Config()
{
    static FcConfig* config = [] {
        FcConfig* loaded = FcInitLoadConfigAndFonts();
        // Registered once, inside the static's initialiser. By the time the handler runs, Config()
        // just returns the stored pointer.
        std::atexit([] {
            FcConfigDestroy(Config());
            FcFini();
        });
        return loaded;
    }();
    return config;
}

// Takes the first value of the property, as a pattern may hold several (a family name in more than
// one language, say). The string belongs to the pattern, so the copy is what lets a record outlive
// it. A missing value gives an empty string.
std::string Text(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr ? reinterpret_cast<const char*>(value)
                                                                                              : std::string();
}

int Int(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

CTInstalledFont Record(FcPattern* pattern)
{
    CTInstalledFont font;
    font.fontName = Text(pattern, FC_POSTSCRIPT_NAME);
    if (font.fontName.empty())
        font.fontName = Text(pattern, FC_FULLNAME);
    font.familyName = Text(pattern, FC_FAMILY);
    font.styleName = Text(pattern, FC_STYLE);
    font.path = Text(pattern, FC_FILE);
    // On fontconfig's scale regular is 80, demibold 180 and bold 200, so a demibold face is not
    // bold here and a black one (210) is. A font without a usable weight counts as regular.
    font.bold = Int(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_BOLD;
    // Italic and oblique both count.
    font.italic = Int(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    return font;
}
}

std::vector<CTInstalledFont> CTCopyInstalledFonts()
{
    std::vector<CTInstalledFont> fonts;
    FcPattern* pattern = FcPatternCreate();
    // The listed patterns carry just these properties. One that Record reads but this list leaves
    // out would come back empty or as its fallback. The null ends the variadic list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_POSTSCRIPT_NAME, FC_FULLNAME, nullptr);
    FcFontSet* set = FcFontList(Config(), pattern, objects);
    if (set != nullptr)
    {
        for (int i = 0; i < set->nfont; ++i)
            fonts.push_back(Record(set->fonts[i]));
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return fonts;
}

bool CTCopyFontForCharacter(const char* family, bool bold, bool italic, uint32_t character, CTInstalledFont& match)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family != nullptr ? family : ""));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // The pattern holds its own reference to the set, so this one can go.
    FcCharSetDestroy(wanted);
    // Both substitutions must come before the sort: the first applies the user's configuration,
    // the second fills in what is still unset.
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the whole list, without dropping fonts that add no coverage over earlier ones.
    FcFontSet* sorted = FcFontSort(Config(), pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; sorted != nullptr && i < sorted->nfont && !found; ++i)
    {
        FcCharSet* charset = nullptr;
        // Sorting ranks fonts but does not ensure coverage, so each font's own set is checked.
        // That set belongs to the font and is not destroyed here.
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, character))
            continue;
        FcPattern* font = FcFontRenderPrepare(Config(), pattern, sorted->fonts[i]);
        if (font == nullptr)
            continue;
        match = Record(font);
        FcPatternDestroy(font);
        // A font without a file does not end the search, so match may have been overwritten even
        // when the result is false.
        found = !match.path.empty();
    }
    if (sorted != nullptr)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return found;
}

bool CTCopyBestMatch(const char* family, bool bold, bool italic, CTInstalledFont& match)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family != nullptr ? family : ""));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(Config(), pattern, &result);
    // The match is a pattern of its own, so the request can be destroyed before it is read.
    FcPatternDestroy(pattern);
    if (found == nullptr)
        return false;
    match = Record(found);
    FcPatternDestroy(found);
    return !match.path.empty();
}
