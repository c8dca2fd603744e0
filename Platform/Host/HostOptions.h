#pragma once
// The desktop host's own command-line options, taken out of argv before the application sees
// it:
//   --headless                no window, the fixed clock (also without a display)
//   --bundle <folder>         the application bundle (its data in <folder>/Data)
//   --frames N                end after N frames (N > 0)
//   --screen WxH@scale        the main screen in points (375x667@2 headless, scale 1 in a window)
//   --safe-area t,b,l,r       the root view's safe-area insets in points
//   --orientation 1..4        the device's orientation at start (1 portrait, 2 upside down, 3 and
//                             4 the landscape ones); --screen is the portrait size, turned for 3, 4
//   --record <file>           (window) writes every delivered input event and each tick's clock
//   --replay <file>           (headless) delivers an input file's events before their ticks
//   --capture <folder>        (headless) presented frames as <folder>/frame-NNNNNN.png
//   --device <machine>        the device model played ("iPad6,7"; default $TRELM_DEVICE, else
//                             "iPhone10,3"): its density, orientations and stylus
//   --log-urls                prints each address the application asks to open ("open URL:
//                             <address>" on standard output); nothing is ever opened
//   --log-draws               prints the engine's draw calls of each presented frame ("draws:
//                             frame N, D draw calls" on standard output, N as the capture counts)
// Main thread, before anything else.

#include "Platform/UIKit/UIGeometry.h"

#include <string>

struct HostOptions
{
    bool headless = false;
    std::string bundle;   // empty: the default bundle
    long frames = 0;      // 0: no limit
    bool screenGiven = false;
    CGFloat screenWidth = 375;
    CGFloat screenHeight = 667;
    CGFloat screenScale = 2;
    UIEdgeInsets safeArea{};
    int orientation = 1;
    std::string record;   // empty: no recording
    std::string replay;   // empty: no replay
    std::string capture;  // empty: no capture
    std::string device;   // empty: the default device
    bool logURLs = false;
    bool logDraws = false;
};

// The --log-urls line of one address.
void PrintOpenedURL(const char* url);

// Removes the host options from argv (argc shrinks, argv[argc] stays null) and fills options.
// False with error set (argv unchanged then) for an unknown "--" option (boot options have one
// dash), a missing or a bad value.
bool TakeHostOptions(int& argc, char** argv, HostOptions& options, std::string& error);
