#pragma once
// The text rendering tests' installed fonts: DejaVu Sans regular and bold (Debian's
// fonts-dejavu-core), a best match that substitutes DejaVu Sans for any other family, and one
// language fallback name, "Fake Fallback". Every best-match question is recorded.

#include <string>
#include <vector>

struct FakeFontQuestion
{
    std::string family;
    int style;
};

void InstallFakeSystemFonts();
const std::vector<FakeFontQuestion>& FakeFontQuestions();
