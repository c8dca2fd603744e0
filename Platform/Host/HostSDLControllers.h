#pragma once
// The window host's game controllers: SDL2 game controllers (the standard mapping) as
// controllers of the framework stand-in, wired, named by SDL; connected and disconnected as SDL
// reports them. Sticks -1..1 (y up), triggers 0..1, the start button is pause. Main thread.

#include <map>

union SDL_Event;
class GCController;
typedef struct _SDL_GameController SDL_GameController;

class HostSDLControllers
{
public:
    // False when SDL has no game controller support here; the framework stays missing then.
    bool Open();
    // Disconnects every controller and removes the back end.
    void Close();
    // True when the event was a controller's.
    bool HandleEvent(const SDL_Event& event);

private:
    void Add(int deviceIndex);
    void Remove(int instanceId);

    bool m_Open = false;
    struct Pad
    {
        SDL_GameController* sdl;
        GCController* controller; // retained
    };
    std::map<int, Pad> m_Pads; // by SDL instance id
};
