/*
 * Copies plug-in libraries into the Frameworks folder beside a data folder and writes a plug-in's
 * manifest below the data folder. File system calls report through std::error_code, and failures
 * are printed to standard error and returned as false. Files already present are overwritten, so a
 * bundle can be written again in place.
 */
#include "Tools/DataBuilder/XRPluginBundleWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

const char kFakeXRPluginName[] = "FakeXR";
const char kFakeXRLibraryFile[] = "libFakeXR.so";
const char* const kVRBackEndStandInFiles[2] = {"libgvr.so", "libVuforiaWrapper.so"};
// displayId is pasted in unescaped, so it must already be valid inside a JSON string, without bare
// quotes or backslashes.
std::string FakeXRManifest(const char* displayId)
{
    return std::string(R"({
    "name": "FakeXR",
    "version": "1.0",
    "libraryName": "FakeXR",
    "examples": [{"id": "FakeExample"}],
    "inputs": [{"id": "FakeInput"}],
    "cameras": [{"id": "FakeCamera"}],
    "depths": [{"id": "FakeDepth"}],
    "meshings": [{"id": "FakeMeshing"}],
    "planes": [{"id": "FakePlanes"}],
    "raycasts": [{"id": "FakeRaycast"}],
    "referencePoints": [{"id": "FakeReferencePoints"}],
    "sessions": [{"id": "FakeSession"}],
    "displays": [{"id": ")") + displayId + R"(", "overrideLegacyVR": true}]
}
)";
}

bool WriteXRPluginBundle(const char* dataFolder, const char* libraryPath, const char* libraryFile, const char* pluginName, const char* manifest)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path data(dataFolder);
    // The parent is taken from the text of the path: "/app/Data" gives "/app/Frameworks", but
    // "/app/Data/" would give "/app/Data/Frameworks". Pass the folder without a trailing slash.
    const fs::path frameworks = data.parent_path() / "Frameworks";
    fs::create_directories(frameworks, error);
    // Copying only after success keeps the directory error for the message below; the copy call
    // would overwrite it.
    if (!error)
        fs::copy_file(libraryPath, frameworks / libraryFile, fs::copy_options::overwrite_existing, error);
    if (error)
    {
        std::fprintf(stderr, "XR plug-in: cannot copy %s into %s: %s\n", libraryPath, frameworks.c_str(), error.message().c_str());
        return false;
    }
    const fs::path folder = data / "TrelmSubsystems" / pluginName;
    fs::create_directories(folder, error);
    std::ofstream file(folder / "TrelmSubsystemsManifest.json", std::ios::binary | std::ios::trunc);
    file << manifest;
    // Closing flushes the buffered text, so a late write failure shows in the stream state tested
    // next. That test also covers a failed open.
    file.close();
    if (error || !file)
    {
        std::fprintf(stderr, "XR plug-in: cannot write the manifest in %s\n", folder.c_str());
        return false;
    }
    return true;
}

bool WriteVRBackEndStandIns(const char* dataFolder, const char* fakeXRLibraryPath)
{
    namespace fs = std::filesystem;
    const fs::path frameworks = fs::path(dataFolder).parent_path() / "Frameworks";
    for (const char* file : kVRBackEndStandInFiles)
    {
        const fs::path built = fs::path(fakeXRLibraryPath).parent_path() / file;
        std::error_code error;
        if (!fs::exists(built, error))
            continue;
        fs::create_directories(frameworks, error);
        if (!error)
            fs::copy_file(built, frameworks / file, fs::copy_options::overwrite_existing, error);
        if (error)
        {
            std::fprintf(stderr, "XR plug-in: cannot copy %s into %s: %s\n", built.c_str(), frameworks.c_str(), error.message().c_str());
            // Stops at the first failed copy; a file copied in an earlier pass stays in the
            // bundle.
            return false;
        }
    }
    return true;
}
