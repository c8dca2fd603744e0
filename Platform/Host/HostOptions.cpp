/*
 * Splits a command line between the host and the boot options: words starting with two dashes fill
 * a HostOptions, and what is left stays in argv in its old order. One table feeds both the usage
 * text and the parser, which asks it whether a word is a host option and whether a value follows.
 * The parser walks argv once and hands each value to a small parse function that answers false for
 * bad text. Results gather in local copies and reach argv and the caller's options only when the
 * whole line was good, so a failure changes nothing but the error text.
 */
#include "Platform/Host/HostOptions.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Host/HostInputFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // One row of the option table. A row alone does not make an option work: TakeHostOptions also
    // needs a branch for it. A new switch without one is reported as unknown, and a new option
    // with a value would have that value parsed as safe-area insets.
    struct HostOptionLine
    {
        // The whole word with its dashes, as it is compared with argv.
        const char* name;
        // Being null or not also tells the parser whether to take the next word as the value.
        const char* value; // its placeholder in the usage; null for a switch
        const char* help;
    };

    // Every host option, in the usage's order.
    const HostOptionLine kHostOptions[] = {
        { "--headless", nullptr, "no window, the fixed 30 Hz clock (also when there is no display)" },
        { "--bundle", "<folder>", "the application bundle, its data in <folder>/Data (default: the program's folder)" },
        { "--frames", "N", "end after N frames (N > 0)" },
        { "--screen", "WxH@scale", "the main screen in points (375x667@2 headless, scale 1 in a window); with --replay its points, its scale any" },
        { "--safe-area", "t,b,l,r", "the root view's safe-area insets in points" },
        { "--orientation", "1..4", "the orientation at start: 1 portrait, 2 upside down, 3 and 4 landscape (--screen turned)" },
        { "--seed", "N", "seed the script random generator with N (0 to 4294967295) before the first scene (headless: 0 unless given)" },
        { "--record", "<file>", "(window) write every delivered input event and each tick's clock to <file>" },
        { "--replay", "<file>", "(headless) deliver the input file's events before their ticks" },
        { "--capture", "<folder>", "(headless) write each presented frame as <folder>/frame-NNNNNN.png" },
        { "--alert-delay", "N", "(headless) tap an alert's \"Ok\" after N frames of its wait unless an input line taps it (default 1)" },
        { "--renderer", "metal", "(headless) render with Metal on its stand-in instead of the data's graphics APIs" },
        { "--p3-screen", nullptr, "the main screen shows the Display P3 gamut: a wide-colour screen (Metal then draws in an extended-range format)" },
        { "--log-surface", nullptr, "print the Metal surface's colour format each time it is made (\"surface: <w> x <h> <format> (<code>)\")" },
        { "--device", "<machine>", "the device model played (\"iPad6,7\"; default $TRELM_DEVICE, else \"iPhone10,3\")" },
        { "--movie", "<file>", "play the movie file full screen at start, the game paused until it ends" },
        { "--movie-cancel-on-touch", nullptr, "a touch ends the --movie movie at once" },
        { "--movie-texture", "<file>", "draw the movie file's frames on a quad over the middle of each frame (a test of movies in textures)" },
        { "--log-urls", nullptr, "print each address the application asks to open (\"open URL: ...\"); none is opened" },
        { "--log-draws", nullptr, "print the draw calls and vertices of each presented frame (\"draws: frame N, D draw calls, V vertices\")" },
        { "--log-cpu", "A-B", "print the process's CPU and wall time a frame from presented frame A to B (A < B; \"cpu: frames A to B, C ms of CPU a frame, W ms of wall time a frame\")" },
        { "--log-scenes", nullptr, "print each scene's name as it becomes the active one (\"scene: <name>\")" },
        { "--help", nullptr, "print this usage and exit (also -h)" },
    };

    // Matches whole words only, so "--frames=5" finds nothing and ends up as an unknown option.
    // "-h" has no row either; the parser tests for it by itself.
    const HostOptionLine* FindHostOption(const char* argument)
    {
        for (const HostOptionLine& line : kHostOptions)
        {
            if (std::strcmp(argument, line.name) == 0)
                return &line;
        }
        return nullptr;
    }

    // Reads a whole decimal number above zero, and leaves frames untouched on failure. It serves
    // --frames, --alert-delay and both ends of --log-cpu.
    bool ParseFrames(const char* text, long& frames)
    {
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old error would otherwise
        // refuse a good number.
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        // end == text catches text without digits, such as an empty value; *end catches a tail, as
        // in "12x".
        if (errno != 0 || end == text || *end != '\0' || value <= 0)
            return false;
        frames = value;
        return true;
    }

    // Splits at the first dash: "10-20" gives 10 and 20. "5-5" fails since from must be below to,
    // and "-5-10" fails because its first part is empty. from and to may already be written when
    // it fails, which is harmless while the caller drops its results on an error.
    bool ParseFrameRange(const char* text, long& from, long& to)
    {
        const char* dash = std::strchr(text, '-');
        if (dash == nullptr)
            return false;
        const std::string first(text, dash);
        return ParseFrames(first.c_str(), from) && ParseFrames(dash + 1, to) && from < to;
    }

    // All three numbers are required, so "375x667" without a scale is refused. options is written
    // only after every check has passed.
    bool ParseScreen(const char* text, HostOptions& options)
    {
        double width = 0, height = 0, scale = 0;
        int consumed = 0;
        // %n stores the characters read and is not counted in sscanf's result, hence 3. For
        // "375x667@2" consumed is 9, where the text ends; "375x667@2x" has an x there and is
        // refused.
        if (std::sscanf(text, "%lfx%lf@%lf%n", &width, &height, &scale, &consumed) != 3 || text[consumed] != '\0')
            return false;
        // Written as a negated "in range" because sscanf accepts "nan": every comparison with it
        // is false, so this form refuses it, while testing for "out of range" would let it
        // through.
        if (!(width >= 1 && width <= 16384 && height >= 1 && height <= 16384 && scale >= 1 && scale <= 4))
            return false;
        options.screenGiven = true;
        options.screenWidth = width;
        options.screenHeight = height;
        options.screenScale = scale;
        return true;
    }

    // The text's order is top, bottom, left, right, but UIEdgeInsets takes top, left, bottom,
    // right: "44,34,0,10" becomes { 44, 0, 34, 10 }.
    bool ParseSafeArea(const char* text, UIEdgeInsets& insets)
    {
        double top = 0, bottom = 0, left = 0, right = 0;
        int consumed = 0;
        if (std::sscanf(text, "%lf,%lf,%lf,%lf%n", &top, &bottom, &left, &right, &consumed) != 4 || text[consumed] != '\0')
            return false;
        for (const double inset : { top, bottom, left, right })
        {
            // inset >= 0 refuses negatives and NaN; infinity passes that test and needs isfinite.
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
    // Stdout is usually buffered in full when it goes to a pipe or file; flushing makes the line
    // appear at once.
    std::fflush(stdout);
}

std::string HostOptionsUsage(const char* program)
{
    std::string usage = "usage: ";
    usage += program;
    usage += " [--option [value]]... [-bootkey [value]...]...\n"
             "Runs the bundle's game: in a window when a display exists, else headless.\n";
    for (const HostOptionLine& line : kHostOptions)
    {
        const size_t start = usage.size();
        usage += "  ";
        usage += line.name;
        if (line.value != nullptr)
        {
            usage += ' ';
            usage += line.value;
        }
        // Pads to column 26 of the line so the help texts align, with at least one space after a
        // longer name. "  --frames N" is 12 characters and gets 14 spaces.
        usage.resize(std::max(usage.size() + 1, start + 26), ' ');
        usage += line.help;
        usage += '\n';
    }
    usage += "Boot options take one dash: -key [value] is the line key=value of <bundle>/Data/boot.config, over\n"
             "that file; e.g. -audio-output none (no sound) or -audio-output wav:<file> (the sound into a WAV file).\n";
    return usage;
}

// For "prog --frames 5 -audio-output none", frames becomes 5, argv keeps "prog -audio-output none"
// and argc goes from 5 to 3. A repeated option takes its last value.
bool TakeHostOptions(int& argc, char** argv, HostOptions& options, std::string& error)
{
    std::vector<char*> kept;
    // Starts from the defaults, so on success whatever the caller had in options is replaced
    // entirely.
    HostOptions parsed;
    for (int i = 0; i < argc; ++i)
    {
        const char* argument = argv[i];
        // Word 0 is the program's name: it is never looked up and always kept.
        const HostOptionLine* option = i > 0 ? FindHostOption(argument) : nullptr;
        const bool takesValue = option != nullptr && option->value != nullptr;
        if (i > 0 && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0))
        {
            parsed.help = true;
            // Parsing goes on after a help request, so a bad option later in the line still fails
            // the call.
            continue;
        }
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
        if (i > 0 && std::strcmp(argument, "--log-scenes") == 0)
        {
            parsed.logScenes = true;
            continue;
        }
        if (i > 0 && std::strcmp(argument, "--p3-screen") == 0)
        {
            parsed.p3Screen = true;
            continue;
        }
        if (i > 0 && std::strcmp(argument, "--log-surface") == 0)
        {
            parsed.logSurface = true;
            continue;
        }
        if (i > 0 && std::strcmp(argument, "--movie-cancel-on-touch") == 0)
        {
            parsed.movieCancelOnTouch = true;
            continue;
        }
        // Boot options take one dash: a "--" word that is no host option is a misspelt one.
        if (!takesValue && i > 0 && std::strncmp(argument, "--", 2) == 0)
        {
            error = std::string("unknown option '") + argument + "' (--help lists the options)";
            return false;
        }
        if (!takesValue)
        {
            // Boot options and their values both pass through here, as does any other word without
            // two dashes.
            kept.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc)
        {
            error = std::string(argument) + " needs a value";
            return false;
        }
        // Steps over the value so the loop does not read it as an option. It is taken whatever it
        // looks like: "--bundle --headless" names a folder "--headless".
        const char* value = argv[++i];
        bool good = true;
        if (std::strcmp(argument, "--bundle") == 0)
        {
            // An empty value is refused because an empty string in HostOptions means the option
            // was not given; the other paths below follow the same rule.
            good = value[0] != '\0';
            parsed.bundle = value;
        }
        else if (std::strcmp(argument, "--frames") == 0)
            good = ParseFrames(value, parsed.frames);
        else if (std::strcmp(argument, "--log-cpu") == 0)
            good = ParseFrameRange(value, parsed.logCpuFrom, parsed.logCpuTo);
        else if (std::strcmp(argument, "--alert-delay") == 0)
            good = ParseFrames(value, parsed.alertDelay);
        else if (std::strcmp(argument, "--seed") == 0)
            good = parsed.seedGiven = ParseHostSeed(value, parsed.seed);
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
        else if (std::strcmp(argument, "--movie") == 0 || std::strcmp(argument, "--movie-texture") == 0)
        {
            good = value[0] != '\0';
            (std::strcmp(argument, "--movie") == 0 ? parsed.movie : parsed.movieTexture) = value;
        }
        else if (std::strcmp(argument, "--device") == 0)
        {
            good = IsAcceptableMachineName(value);
            parsed.device = value;
        }
        else if (std::strcmp(argument, "--renderer") == 0)
        {
            good = std::strcmp(value, "metal") == 0;
            parsed.renderer = value;
        }
        else if (std::strcmp(argument, "--screen") == 0)
            good = ParseScreen(value, parsed);
        else if (std::strcmp(argument, "--orientation") == 0)
        {
            // The tests run left to right, so value[1] is read only when value[0] is a digit from
            // 1 to 4, never past the end of an empty value.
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
    // kept is never longer than argv was, so the words move down in place and the closing null
    // lands at or before the old one.
    for (size_t i = 0; i < kept.size(); ++i)
        argv[i] = kept[i];
    argc = static_cast<int>(kept.size());
    argv[argc] = nullptr;
    options = parsed;
    return true;
}
