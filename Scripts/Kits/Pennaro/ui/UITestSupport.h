#pragma once
// The touch UI tests' fixture: the kit camera fixture with the engine's input and time managers
// over the test platform (touches, a clock the test advances), a cast double that maps screen
// rectangles of one camera to objects, and a probe that records every signal, event and named
// message in order as "<tag> <what>".
#include "Scripts/Kits/Pennaro/camera/KitCameraTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroTouchRecord.h"

#include <functional>
#include <string>
#include <vector>

class TimeManager;

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
class pnroUICamera;
class pnroUIItem;
class pnroUIManager;
} // namespace Pennaro

namespace PennaroTest
{
// Game.UIListener: the target of the test's delegates; each call records "<tag>" (with the
// wheel's value), then runs the hook once.
class UIListener : public Tarnix::Object
{
    TARNIX_CLASS(UIListener, Tarnix::Object)
public:
    void Signal();
    void ItemSignal(Pennaro::pnroUIItem* item);
    void Wheel(float value);

    Tarnix::String* tag;
};

// Game.UIReceiver: receives named messages, recorded as "<object> <method> <item>".
class UIReceiver : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIReceiver, TE::MonoBehaviour)
public:
    void OnUIItemSignal(Pennaro::pnroUIItem* item);
    void Tapped(Pennaro::pnroUIItem* item);
};

// Runs after the next recorded call, once.
inline std::function<void()> s_UIHook;

// A delegate of class D over the listener's method (by name and parameter count) under the tag.
Tarnix::Object* NewUIListener(Tarnix::Class* delegateClass, const std::string& tag, const char* method, int parameters);
template<class D>
D* Listen(const std::string& tag, const char* method, int parameters)
{
    return static_cast<D*>(NewUIListener(D::StaticClass(), tag, method, parameters));
}

void RegisterUITestScripts(Tarnix::Image* game);

using ScriptKitTest::Recorded;
using ScriptKitTest::Take;

class UIFixture : public KitCameraFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An orthographic UI camera showing one world unit per pixel of the 200 x 100 screen,
    // centred on (x, 0) and at the given depth.
    Pennaro::pnroUICamera* NewUICamera(const char* name, float x, float depth, int32_t kind = 0);
    // An item on a new object; every signal of it recorded under its name.
    Pennaro::pnroUIItem* NewItem(const char* name, TE::GameObject* parent = nullptr);
    // The object answers casts of the camera inside the screen rectangle.
    void Place(TE::GameObject* object, Pennaro::pnroUICamera* camera, float x, float y, float width, float height);
    // The shared manager, made now.
    Pennaro::pnroUIManager* Manager();

    // One frame: the clock moves on, the manager updates, the input's frame ends.
    void Frame(double seconds = 0.02);
    void Mouse(float x, float y);
    void MouseButton(bool down);
    void Touches(const std::vector<Pennaro::pnroTouchRecord>& touches);

    TimeManager* time = nullptr;
};

Pennaro::pnroTouchRecord Touch(int32_t finger, int32_t stage, float x, float y);
} // namespace PennaroTest
