#pragma once
// The legacy button tests' fixture: the sprite fixture with the engine's input and time managers
// over the test platform, an orthographic camera showing one world unit per pixel of a 200 x 100
// screen, 3-D physics doubles (a collider component that answers rays inside its rectangle, the
// ray against everything recorded), touches replayed from a host input file frame by frame, and
// a log of the button's events and of messages, each with the sprite index shown then.
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"

#include <string>
#include <vector>


namespace Pennaro
{
class pnroButton;
}

namespace PennaroTest
{
// A 3-D collider stand-in: the rectangle of that size about its object's world position, at its
// object's depth. The button's box when it adds one starts at size (3, 4, 1).
class ColliderDouble : public TE::MonoBehaviour
{
    TARNIX_CLASS(ColliderDouble, TE::MonoBehaviour)
public:
    TE::Vector3 size;
};

// Receives the button's events and messages; each goes to ButtonLog().
class ButtonProbe : public TE::MonoBehaviour
{
    TARNIX_CLASS(ButtonProbe, TE::MonoBehaviour)
public:
    void PressStarted(Pennaro::pnroButton* button);
    void PressEnded(Pennaro::pnroButton* button);
    void Clicked(Pennaro::pnroButton* button);
    void WhileHeld(Pennaro::pnroButton* button);
    void OnButtonClick();

    Pennaro::pnroButton* watched;
};

// "<what> <sprite index> @<frame>" in order (a replay's first frame is 0); the tests take it.
std::vector<std::string>& ButtonLog();
std::vector<std::string> TakeButtonLog();
// Hooked into the next event of that name ("started", "ended", "clicked", "held"), once.
void OnNextButtonEvent(const std::string& what, std::function<void()> hook);

void RegisterButtonTestScripts(Tarnix::Image* game);

class ButtonFixture : public SpriteFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A button on a sprite of the look sheet ("button_up" 0, "button_down" 1, "button_hit" 2)
    // with its collider double (size 20 x 20 about (x, y) at depth z), configured before it wakes
    // and set up as its start would; every event goes to the log, with messages to the probe.
    Pennaro::pnroButton* NewButton(const char* name, float x, float y, const std::function<void(Pennaro::pnroButton*)>& configure = {});
    // A collider double in front of the buttons, kept in blockers.
    TE::GameObject* NewBlocker(const char* name, float x, float y, float z);
    // The frames of an input file ("trelm-input 1", a screen line, touch lines), one per tick
    // through the last, then the extra frames; a finger stays down (stationary) until it ends.
    void Replay(const std::string& script, int32_t extraFrames = 0);
    // One frame: the clock moves on, the buttons poll, coroutines step, the input's frame ends.
    void Frame(double seconds = 1.0 / 60.0);
    void MouseButton(bool down, float x, float y);

    TimeManager* time = nullptr;
    TE::Camera* camera = nullptr;
    Pennaro::pnroSpriteCollectionData* looks = nullptr;
    std::vector<Pennaro::pnroButton*> buttons;
    std::vector<TE::GameObject*> blockers;
    // Every ray cast against all colliders: "mask <m> distance <d>".
    std::vector<std::string> casts;
};
} // namespace PennaroTest
