#pragma once
// TestPlatformCalls: the engine's platform calls over values a test sets (displays, frame rate,
// screen, clock, touches, opened addresses), installed while the object lives; the calls installed before it come
// back when it ends. One at a time; main thread.

#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TestPlatformCalls
{
public:
    TestPlatformCalls();
    ~TestPlatformCalls();
    TestPlatformCalls(const TestPlatformCalls&) = delete;
    TestPlatformCalls& operator=(const TestPlatformCalls&) = delete;

    // Display i is active while i is below displayCount and inactiveDisplays does not hold it.
    int displayCount = 1;
    std::vector<int> inactiveDisplays;
    // Display i's rendering size (width, height), while i is below displayCount and this size.
    std::vector<std::pair<int, int>> displaySizes;
    // Every frame-rate change the engine reported, in order.
    std::vector<int> framerateChanges;
    int screenWidth = 0;
    int screenHeight = 0;
    float screenDpi = 0.0f;
    int screenOrientation = 0;
    // The gamuts the screen shows (0 sRGB, 3 Display P3), and how often one was asked about.
    std::vector<int> colorGamuts{ 0 };
    int colorGamutQueries = 0;
    // Every address the engine asked to open, in order.
    std::vector<std::string> openedURLs;
    // Seconds, read unchanged; unset, the clock installed before runs (or the process's own).
    std::optional<double> clock;
    // The published touches; a reset clears them and counts.
    std::vector<NativeTouch> touches;
    int touchResets = 0;
    bool multiTouchEnabled = false;
    bool mousePresent = false;

private:
    PlatformHooks m_Previous;
};
