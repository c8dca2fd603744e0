/*
 * Answers the platform's font queries from two fixed DejaVu Sans records instead of the machine's
 * real font list. InstallFakeSystemFonts puts the four callbacks into the platform hooks.
 * Best-match and cascade queries append to one shared list before they answer, and
 * FakeFontQuestions exposes that list to the tests.
 */
#include "Modules/TextRendering/Public/FakeSystemFontsTestSupport.h"

#include "Runtime/Interfaces/PlatformCalls.h"

namespace
{
const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Nothing here empties the list, so questions from earlier tests in the same process stay at its
// front.
std::vector<FakeFontQuestion> s_Questions;

PlatformFontRecord Record(bool bold)
{
    PlatformFontRecord font;
    font.fontName = bold ? "DejaVuSans-Bold" : "DejaVuSans";
    font.familyName = "DejaVu Sans";
    font.styleName = bold ? "Bold" : "Book";
    font.path = bold ? kBold : kRegular;
    font.bold = bold;
    return font;
}

const char* const* LanguageTable()
{
    static const char* const names[] = {"Fake Fallback", nullptr};
    return names;
}

void ListFonts(PlatformFontReceiver receive, void* context)
{
    receive(context, Record(false));
    receive(context, Record(true));
}

bool BestMatch(const char* family, bool bold, bool italic, PlatformFontReceiver receive, void* context)
{
    s_Questions.push_back(FakeFontQuestion{family, (bold ? 1 : 0) | (italic ? 2 : 0)});
    // Bold is honoured for "DejaVu Sans" only: a bold "Arial" gets the regular record, whose
    // family name shows the caller that it is a substitute.
    receive(context, Record(bold && std::string(family) == "DejaVu Sans"));
    return true;
}

// The cascade for a character: kCascadeCharacter from DejaVu Sans's regular file under another
// language's name of its family; nothing else.
bool FontForCharacter(const char* family, bool bold, bool italic, uint32_t character, PlatformFontReceiver receive, void* context)
{
    s_Questions.push_back(FakeFontQuestion{std::string(kCascade) + family, (bold ? 1 : 0) | (italic ? 2 : 0)});
    if (character != kCascadeCharacter)
        return false;
    PlatformFontRecord font = Record(false);
    font.familyName = "DejaVu Sans (localised)";
    receive(context, font);
    return true;
}
}

void InstallFakeSystemFonts()
{
    // Starts from a copy of the current hooks, so the platform calls not replaced below stay as
    // they were.
    PlatformHooks calls = GetPlatformHooks();
    calls.fonts.languageTable = &LanguageTable;
    calls.fonts.listSystemFonts = &ListFonts;
    calls.fonts.systemFontFallback = &BestMatch;
    calls.fonts.fontForCharacter = &FontForCharacter;
    SetPlatformHooks(calls);
}

const std::vector<FakeFontQuestion>& FakeFontQuestions() { return s_Questions; }
