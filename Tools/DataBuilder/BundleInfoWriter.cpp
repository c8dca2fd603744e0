/*
 * Checks an identifier, then writes it as the single key of a property list beside the data
 * folder.
 */
#include "Tools/DataBuilder/BundleInfoWriter.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

const char kGameBundleIdentifier[] = "com.trelmgames.capsules";

bool WriteBundleInfo(const char* dataFolder, const char* bundleIdentifier)
{
    // A reverse-DNS name: what a bundle identifier may hold, so it needs no escaping either.
    bool valid = *bundleIdentifier != '\0';
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
    for (const char* c = bundleIdentifier; *c != '\0'; ++c)
        valid = valid && (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.');
    if (!valid)
    {
        std::fprintf(stderr, "Bundle info: \"%s\" is no bundle identifier\n", bundleIdentifier);
        return false;
    }
    // For "Game/Data" the parent is "Game"; a trailing slash would make it "Game/Data" itself, so
    // the path comes without one.
    const std::filesystem::path file = std::filesystem::path(dataFolder).parent_path() / "Info.plist";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleIdentifier</key>\n\t<string>"
        << bundleIdentifier << "</string>\n</dict>\n</plist>\n";
    // Closing first flushes the buffer, so the test below also sees late write errors.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "Bundle info: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}
