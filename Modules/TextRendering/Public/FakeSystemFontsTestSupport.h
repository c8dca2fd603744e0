#pragma once
// The text rendering tests' installed fonts: DejaVu Sans regular and bold (Debian's
// fonts-dejavu-core), a best match that substitutes DejaVu Sans for any other family, and one
// language fallback name, "Fake Fallback", and a font cascade that finds only kCascadeCharacter,
// in DejaVu Sans's file under another name of its family. Every best-match question is recorded,
// and every cascade question with kCascade before its family.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kCascade[] = "cascade:";
inline constexpr uint32_t kCascadeCharacter = 0xE9;

struct FakeFontQuestion
{
    std::string family;
    int style;
};

void InstallFakeSystemFonts();
const std::vector<FakeFontQuestion>& FakeFontQuestions();
