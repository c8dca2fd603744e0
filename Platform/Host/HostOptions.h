#pragma once
// The desktop host's own command-line options (two dashes), taken out of argv before the
// application sees it; what is left (one dash) are the boot options. HostOptionsUsage() lists
// them, one line each, from the table in HostOptions.cpp that the parser reads too.
// Main thread, before anything else.

#include "Platform/UIKit/UIGeometry.h"

#include <cstdint>
#include <string>

struct HostOptions
{
    bool headless = false;
    std::string bundle;   // empty: the default bundle
    long frames = 0;      // 0: no limit
    long alertDelay = 1;  // headless: the wait frames before an alert's first action is tapped
    bool screenGiven = false;
    CGFloat screenWidth = 375;
    CGFloat screenHeight = 667;
    CGFloat screenScale = 2;
    UIEdgeInsets safeArea{};
    int orientation = 1;
    bool seedGiven = false;
    uint32_t seed = 0;    // the script random generator's seed, when given
    std::string record;   // empty: no recording
    std::string replay;   // empty: no replay
    std::string capture;  // empty: no capture
    std::string device;   // empty: the default device
    std::string renderer; // empty: the data's graphics-API list; "metal": Metal alone
    std::string movie;        // empty: no full-screen movie at start
    bool movieCancelOnTouch = false;
    std::string movieTexture; // empty: no movie drawn over the frames
    bool logURLs = false;
    bool logDraws = false;
    bool logScenes = false;
    bool p3Screen = false;   // the main screen shows Display P3
    bool logSurface = false; // the Metal surface's format printed as it is made
    long logCpuFrom = 0;  // --log-cpu A-B: 0 when not given
    long logCpuTo = 0;
    bool help = false;    // --help or -h: print the usage and run nothing
};

// The --log-urls line of one address.
void PrintOpenedURL(const char* url);

// The usage: the command form, each host option on a line, the boot options' form.
std::string HostOptionsUsage(const char* program);

// Removes the host options from argv (argc shrinks, argv[argc] stays null) and fills options.
// False with error set (argv unchanged then) for an unknown "--" option (boot options have one
// dash), a missing or a bad value.
bool TakeHostOptions(int& argc, char** argv, HostOptions& options, std::string& error);
