/*
 * Reduces a URL in fixed steps to a lower-case extension and looks it up in a small table. The
 * query and fragment go first, so "t.wav?v=2.mp3" yields wav, type 20. Null and unknown extensions
 * both give 0, which IsKnownNonMPEGType relies on to tell "unknown" from "not MPEG".
 */
#include "Modules/Audio/Public/clip/AudioTypeFromURL.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{
    struct TypeName
    {
        const char* name;
        int32_t type;
    };
    const TypeName kTypes[] = { { "ogg", 14 }, { "mp2", 13 }, { "mp3", 13 }, { "wav", 20 }, { "it", 10 }, { "xm", 21 }, { "s3m", 17 }, { "mod", 12 } };
    constexpr int32_t kMpegType = 13;
}

int32_t AudioTypeFromURL(const char* url)
{
    if (url == nullptr)
        return 0;
    std::string text(url);
    // The query and fragment are not part of the path.
    text = text.substr(0, text.find_first_of("?#"));
    const size_t slash = text.find_last_of('/');
    const std::string segment = slash == std::string::npos ? text : text.substr(slash + 1);
    const size_t dot = segment.find_last_of('.');
    std::string extension = dot == std::string::npos ? segment : segment.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, so a char above 0x7f is made
    // unsigned first.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const TypeName& entry : kTypes)
        if (extension == entry.name)
            return entry.type;
    return 0;
}

bool IsTrackerAudioType(int32_t type)
{
    return type == 10 || type == 12 || type == 17 || type == 21;
}

bool IsKnownNonMPEGType(const char* url)
{
    const int32_t type = AudioTypeFromURL(url);
    return type != 0 && type != kMpegType;
}
