// BoardWindowRecord: plays a short game of the board scene in a window, as a player at the
// keyboard or with the mouse would, and records it: the player's whole run in this process
// (TrelmPlayerMain) with the window host, --record and --log-draws, while each display-link tick
// may put a key press or a mouse button's press or release into SDL's event queue, where the
// window finds the keyboard's and the mouse's. The key presses follow a fixed plan from tick 20:
// the down arrow every second tick, "left" every 48th, "x" every 24th, so the capsules pile up in
// the middle until the game is over. With --taps the mouse follows an input file's touch lines
// instead (the replay maker's taps file: the HUD's and the popups' buttons and the on-screen
// controls), each began a left button press and each ended its release at the line's point, up to
// the frames run; the window is at scale 1, a pixel a point. The recording then replays headless
// to the same end (RunBoardWindowRecord.cmake).
//
//     BoardWindowRecord <bundle> <seed> <frames> <recording.input> [--taps <input file>]
//
// Needs a display (tools/run-under-xvfb gives one). The bundle holds the data of WritePlayerData
// --game-board. Exit status: the player's; 2 on bad arguments or an unreadable taps file.

#include "Classes/TrelmPlayerMain.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/QuartzCore/CADisplayLink.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr long kFirstPress = 20;

long s_Tick = 0;
// --taps: the touch lines to play with the mouse, in tick order, and the next one.
std::vector<HostInputEvent> s_Taps;
size_t s_NextTap = 0;

void Press(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// A left button press or release at the point (window pixels, the window at scale 1).
void Click(bool down, double x, double y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = int(x);
    event.button.y = int(y);
    SDL_PushEvent(&event);
}

void OnTick(void*)
{
    const long tick = s_Tick++;
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    if (!s_Taps.empty())
    {
        for (; s_NextTap < s_Taps.size() && s_Taps[s_NextTap].tick <= tick; ++s_NextTap)
        {
            const HostInputEvent& touch = s_Taps[s_NextTap];
            if (touch.phase == UITouchPhaseBegan || touch.phase == UITouchPhaseEnded)
                Click(touch.phase == UITouchPhaseBegan, touch.x, touch.y);
        }
        return;
    }
    if (tick < kFirstPress)
        return;
    const long step = tick - kFirstPress;
    if (step % 24 == 12)
        Press(SDLK_x);
    else if (step % 48 == 8)
        Press(SDLK_LEFT);
    else if (step % 2 == 0)
        Press(SDLK_DOWN);
}
} // namespace

int main(int argc, char** argv)
{
    uint32_t seed = 0;
    char* end = nullptr;
    const bool taps = argc == 7 && std::strcmp(argv[5], "--taps") == 0;
    const long frames = argc == 5 || taps ? std::strtol(argv[3], &end, 10) : 0;
    if ((argc != 5 && !taps) || !ParseHostSeed(argv[2], seed) || end == argv[3] || *end != '\0' || frames <= 0)
    {
        std::fprintf(stderr, "usage: BoardWindowRecord <bundle> <seed 0..4294967295> <frames> <recording.input> [--taps <input file>]\n");
        return 2;
    }
    if (taps)
    {
        HostInputFile file;
        std::string error;
        if (!ReadHostInputFile(argv[6], file, error))
        {
            std::fprintf(stderr, "BoardWindowRecord: %s\n", error.c_str());
            return 2;
        }
        for (const HostInputEvent& event : file.events)
            if (event.kind == HostInputEvent::Kind::kTouch)
                s_Taps.push_back(event);
        if (s_Taps.empty())
        {
            std::fprintf(stderr, "BoardWindowRecord: %s has no touch line\n", argv[6]);
            return 2;
        }
    }
    CADisplayLink::hostObserveTicks(&OnTick, nullptr);
    std::vector<std::string> arguments = {argv[0],  "--bundle", argv[1], "--seed",     argv[2],         "--frames", argv[3],
                                          "--screen", "375x812@1", "--record", argv[4], "--log-draws", "-audio-output", "none"};
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int status = TrelmPlayerMain(int(arguments.size()), pointers.data());
    CADisplayLink::hostStopObservingTicks(&OnTick, nullptr);
    return status;
}
