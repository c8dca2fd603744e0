#include "Platform/Host/HostOptions.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    bool ParseFrames(const char* text, long& frames)
    {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (errno != 0 || end == text || *end != '\0' || value <= 0)
            return false;
        frames = value;
        return true;
    }

    bool ParseScreen(const char* text, HostOptions& options)
    {
        double width = 0, height = 0, scale = 0;
        int consumed = 0;
        if (std::sscanf(text, "%lfx%lf@%lf%n", &width, &height, &scale, &consumed) != 3 || text[consumed] != '\0')
            return false;
        if (!(width >= 1 && width <= 16384 && height >= 1 && height <= 16384 && scale >= 1 && scale <= 4))
            return false;
        options.screenGiven = true;
        options.screenWidth = width;
        options.screenHeight = height;
        options.screenScale = scale;
        return true;
    }

    bool ParseSafeArea(const char* text, UIEdgeInsets& insets)
    {
        double top = 0, bottom = 0, left = 0, right = 0;
        int consumed = 0;
        if (std::sscanf(text, "%lf,%lf,%lf,%lf%n", &top, &bottom, &left, &right, &consumed) != 4 || text[consumed] != '\0')
            return false;
        for (const double inset : { top, bottom, left, right })
        {
            if (!(inset >= 0 && std::isfinite(inset)))
                return false;
        }
        insets = UIEdgeInsets{ top, left, bottom, right };
        return true;
    }
}

void PrintOpenedURL(const char* url)
{
    std::printf("open URL: %s\n", url);
    std::fflush(stdout);
}

bool TakeHostOptions(int& argc, char** argv, HostOptions& options, std::string& error)
{
    std::vector<char*> kept;
    HostOptions parsed;
    for (int i = 0; i < argc; ++i)
    {
        const char* argument = argv[i];
        const bool takesValue = i > 0 && (std::strcmp(argument, "--bundle") == 0 || std::strcmp(argument, "--frames") == 0 ||
                                            std::strcmp(argument, "--screen") == 0 || std::strcmp(argument, "--safe-area") == 0 ||
                                            std::strcmp(argument, "--record") == 0 || std::strcmp(argument, "--replay") == 0 ||
                                            std::strcmp(argument, "--capture") == 0 || std::strcmp(argument, "--device") == 0 ||
                                            std::strcmp(argument, "--orientation") == 0);
        if (i > 0 && std::strcmp(argument, "--headless") == 0)
        {
            parsed.headless = true;
            continue;
        }
        if (i > 0 && std::strcmp(argument, "--log-urls") == 0)
        {
            parsed.logURLs = true;
            continue;
        }
        if (i > 0 && std::strcmp(argument, "--log-draws") == 0)
        {
            parsed.logDraws = true;
            continue;
        }
        // Boot options take one dash: a "--" word that is no host option is a misspelt one.
        if (!takesValue && i > 0 && std::strncmp(argument, "--", 2) == 0)
        {
            error = std::string("unknown option '") + argument + "'";
            return false;
        }
        if (!takesValue)
        {
            kept.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc)
        {
            error = std::string(argument) + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        bool good = true;
        if (std::strcmp(argument, "--bundle") == 0)
        {
            good = value[0] != '\0';
            parsed.bundle = value;
        }
        else if (std::strcmp(argument, "--frames") == 0)
            good = ParseFrames(value, parsed.frames);
        else if (std::strcmp(argument, "--record") == 0 || std::strcmp(argument, "--replay") == 0)
        {
            good = value[0] != '\0';
            (std::strcmp(argument, "--record") == 0 ? parsed.record : parsed.replay) = value;
        }
        else if (std::strcmp(argument, "--capture") == 0)
        {
            good = value[0] != '\0';
            parsed.capture = value;
        }
        else if (std::strcmp(argument, "--device") == 0)
        {
            good = IsAcceptableMachineName(value);
            parsed.device = value;
        }
        else if (std::strcmp(argument, "--screen") == 0)
            good = ParseScreen(value, parsed);
        else if (std::strcmp(argument, "--orientation") == 0)
        {
            good = value[0] >= '1' && value[0] <= '4' && value[1] == '\0';
            parsed.orientation = good ? value[0] - '0' : 1;
        }
        else
            good = ParseSafeArea(value, parsed.safeArea);
        if (!good)
        {
            error = std::string("bad value for ") + argument + ": '" + value + "'";
            return false;
        }
    }
    for (size_t i = 0; i < kept.size(); ++i)
        argv[i] = kept[i];
    argc = static_cast<int>(kept.size());
    argv[argc] = nullptr;
    options = parsed;
    return true;
}
