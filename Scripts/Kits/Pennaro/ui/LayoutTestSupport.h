#pragma once
// The layout, mask and control tests' fixture: the sprite fixture with the 3-D collider doubles
// installed, layouts, masks and plain children made in code, a sprite that records the resizes
// it is given, and a listener recording layout edge events and control events (into the UI
// probe's Recorded()) as "<tag> ...".
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"

#include <optional>
#include <string>

namespace Pennaro
{
class pnroUILayout;
class pnroUILayoutSlot;
class pnroUIMask;
} // namespace Pennaro

namespace PennaroTest
{
// Each record below then runs the UI probe's hook (s_UIHook) once.
// A plain sprite that records every ResizeBy as "<name> resize (x, y, z) (x, y, z)" and does
// nothing else with it.
class ResizeRecordingSprite : public Pennaro::pnroSprite
{
    TARNIX_CLASS(ResizeRecordingSprite, Pennaro::pnroSprite)
public:
    void ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax) override;
};

// The target of layout and control delegates.
class LayoutListener : public Tarnix::Object
{
    TARNIX_CLASS(LayoutListener, Tarnix::Object)
public:
    // "<tag> (x, y, z) (x, y, z)".
    void Edges(TE::Vector3 deltaMin, TE::Vector3 deltaMax);
    // "<tag> <name of the control>".
    void Control(TE::Object* control);
    // "<tag>".
    void Signal();

    Tarnix::String* tag;
};

// Receives the controls' named messages, recorded as "<object> OnUIItemSignal <control>".
class ControlReceiver : public TE::MonoBehaviour
{
    TARNIX_CLASS(ControlReceiver, TE::MonoBehaviour)
public:
    void OnUIItemSignal(TE::Object* control);
};

Tarnix::Object* NewLayoutListener(Tarnix::Class* delegateClass, const std::string& tag, const char* method, int parameters);
template<class D>
D* ListenLayout(const std::string& tag, const char* method, int parameters)
{
    return static_cast<D*>(NewLayoutListener(D::StaticClass(), tag, method, parameters));
}

void RegisterLayoutTestScripts(Tarnix::Image* game);

// "(x, y, z)" with up to three decimals, "-0" as "0".
std::string Show(TE::Vector3 value);

class LayoutFixture : public SpriteFixture
{
protected:
    // The probe's records and hook cleared around each test.
    void SetUp() override;
    void TearDown() override;
    // A layout of class T on a new active object at that world position, under the parent.
    template<class T = Pennaro::pnroUILayout>
    T* NewLayout(const char* name, TE::Vector3 position = {}, TE::GameObject* parent = nullptr)
    {
        return NewChild(name, position, parent)->AddComponent<T>();
    }
    // A mask on a new object with a mesh filter and renderer, configured before it wakes.
    Pennaro::pnroUIMask* NewMask(const char* name, const std::function<void(Pennaro::pnroUIMask*)>& configure = {});
    // A plain object at that world position under the parent.
    TE::GameObject* NewChild(const char* name, TE::Vector3 position, TE::GameObject* parent);
    // A slot of the target with the pins "l", "r", "t", "b" named in pins.
    Pennaro::pnroUILayoutSlot* NewSlot(TE::GameObject* target, const char* pins = "");
    // The slot, added to the layout.
    Pennaro::pnroUILayoutSlot* AddSlot(Pennaro::pnroUILayout* layout, TE::GameObject* target, const char* pins = "");
    // The listener subscribed to the layout's EdgesMoved under the tag.
    void ListenEdges(Pennaro::pnroUILayout* layout, const std::string& tag);

    SolidColliderDoubles solidColliders;
};
} // namespace PennaroTest
