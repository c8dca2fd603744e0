// The font fallback tests run inside the engine's start-up order with the font classes
// registered, over the platform layer's own font group (fontconfig), which sees only the fonts
// tools/setup installs: a configuration of its own lists a scratch folder of links to DejaVu
// Sans, Liberation Sans and WenQuanYi Micro Hei, so no other font of the machine can answer.

#include "PlatformDependent/iPhonePlayer/SystemFonts.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/TextRendering/TextRenderingTestTypes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

bool SetUpFonts(std::filesystem::path& folder)
{
    char pattern[] = "/tmp/font-fallback-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    folder = pattern;
    std::error_code error;
    std::filesystem::create_directory(folder / "fonts", error);
    for (const char* font : kFonts)
    {
        if (!std::filesystem::exists(font))
        {
            std::fprintf(stderr, "FontFallbackTests: %s is missing (tools/setup installs it)\n", font);
            return false;
        }
        std::filesystem::create_symlink(font, folder / "fonts" / std::filesystem::path(font).filename(), error);
        if (error)
            return false;
    }
    std::ofstream config(folder / "fonts.conf");
    config << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n  <dir>" << (folder / "fonts").string()
           << "</dir>\n  <cachedir>" << (folder / "cache").string() << "</cachedir>\n</fontconfig>\n";
    config.close();
    return config.good() && setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path folder;
    if (!SetUpFonts(folder))
        return 1;
    PlatformHooks calls = GetPlatformHooks();
    calls.fonts.languageTable = nullptr;
    calls.fonts.listSystemFonts = &IPhoneListSystemFonts;
    calls.fonts.systemFontFallback = &IPhoneSystemFontFallbacks;
    calls.fonts.fontForCharacter = &IPhoneSystemFontForCharacter;
    SetPlatformHooks(calls);
    const int status = RunTestsInObjectModel(argc, argv, &RegisterTextRenderingTestTypes);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return status;
}
