// BoardWindowRecord: plays a short game of the board scene in a window, as a player at the
// keyboard would, and records it: the player's whole run in this process (TrelmPlayerMain) with
// the window host, --record and --log-draws, while each display-link tick may put a key press into
// SDL's event queue, where the window finds the keyboard's. The presses follow a fixed plan from
// tick 20: the down arrow every second tick, "left" every 48th, "x" every 24th, so the capsules
// pile up in the middle until the game is over. The recording then replays headless to the same
// end (RunBoardWindowRecord.cmake).
//
//     BoardWindowRecord <bundle> <seed> <frames> <recording.input>
//
// Needs a display (tools/run-under-xvfb gives one). The bundle holds the data of WritePlayerData
// --game-board. Exit status: the player's; 2 on bad arguments.

#include "Classes/TrelmPlayerMain.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/QuartzCore/CADisplayLink.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr long kFirstPress = 20;

long s_Tick = 0;

void Press(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void OnTick(void*)
{
    const long tick = s_Tick++;
    if (tick < kFirstPress || SDL_WasInit(SDL_INIT_EVENTS) == 0)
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
    const long frames = argc == 5 ? std::strtol(argv[3], &end, 10) : 0;
    if (argc != 5 || !ParseHostSeed(argv[2], seed) || end == argv[3] || *end != '\0' || frames <= 0)
    {
        std::fprintf(stderr, "usage: BoardWindowRecord <bundle> <seed 0..4294967295> <frames> <recording.input>\n");
        return 2;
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
