/*
 * Answers name and colour lookups from one constant table, using the category number as the index
 * after a single bound check. The table is never written, so the lookups take no lock, and the
 * names are string literals that stay valid for the whole run.
 */
#include "Runtime/Profiler/ProfilerCategories.h"

#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
    struct CategoryEntry
    {
        const char* name;
        ProfilerCategoryColorRGBA color;
    };

    constexpr ProfilerCategoryColorRGBA kScriptsColor = { 52, 136, 167, 255 };
    constexpr ProfilerCategoryColorRGBA kPlainColor = { 122, 123, 30, 255 };
    constexpr ProfilerCategoryColorRGBA kUIColor = { 97, 73, 133, 255 };

    // The position of an entry is its category number: "Render" is 0 and "Input" is 30. An entry
    // inserted in the middle would renumber all those after it.
    const CategoryEntry kCategories[] = {
        { "Render", { 123, 158, 5, 255 } },
        { "Scripts", kScriptsColor },
        { "Managed Jobs", kScriptsColor },
        { "Skelt Jobs", kScriptsColor },
        { "GUI", kPlainColor },
        { "Physics", { 204, 112, 0, 255 } },
        { "Animation", { 90, 178, 188, 255 } },
        { "AI", kPlainColor },
        { "Audio", { 80, 160, 93, 255 } },
        { "Audio Job", { 113, 66, 183, 255 } },
        { "Audio Update Job", { 162, 66, 183, 255 } },
        { "Video", kPlainColor },
        { "Particles", kPlainColor },
        { "Gi", { 136, 40, 7, 255 } },
        { "Network", kPlainColor },
        { "Loading", kPlainColor },
        { "Other", kPlainColor },
        { "GC", { 114, 104, 12, 255 } },
        { "VSync", { 197, 162, 6, 255 } },
        { "Overhead", kPlainColor },
        { "PlayerLoop", kPlainColor },
        { "Director", kPlainColor },
        { "VR", kPlainColor },
        { "NativeMem", { 178, 25, 76, 255 } },
        { "Internal", { 100, 100, 100, 191 } },
        { "FileIO", kPlainColor },
        { "UI Layout", kUIColor },
        { "UI Render", kUIColor },
        { "VFX", kPlainColor },
        { "Build Interface", { 78, 201, 176, 255 } },
        { "Input", { 78, 201, 240, 255 } },
    };
    // A missing or extra entry stops the build, but two swapped entries do not.
    static_assert(sizeof(kCategories) / sizeof(kCategories[0]) == kProfilerCategoryCount, "one entry per category");
}

const char* ProfilerCategoryName(uint16_t category)
{
    // Callers get a string even for a bad number: 31 fails the test and yields "", never null.
    return category < kProfilerCategoryCount ? kCategories[category].name : "";
}

ProfilerCategoryColorRGBA ProfilerCategoryColor(uint16_t category)
{
    return category < kProfilerCategoryCount ? kCategories[category].color : ProfilerCategoryColorRGBA{ 0, 0, 0, 0 };
}
