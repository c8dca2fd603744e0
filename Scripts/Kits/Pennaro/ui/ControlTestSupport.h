#pragma once
// The UI control tests' fixture: the touch UI fixture with frames that also run the engine's
// delayed calls (behaviours' Start and coroutine steps), items without recording listeners,
// controls configured before they wake, and the layout tests' control listener and message
// receiver (both record into the UI probe).
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

#include <functional>

namespace PennaroTest
{
// A delegate of class D (one argument: the control) recording "<tag> <control>".
template<class D>
D* ListenToControl(const std::string& tag)
{
    return ListenLayout<D>(tag, "Control", 1);
}

// The name of a live object, "none" otherwise.
std::string ObjectName(TE::Object* object);

class ControlFixture : public UIFixture
{
protected:
    // An inactive object of that name with an item that sends no messages of its own (only its
    // controls' reach the target), which the manager does not know of.
    Pennaro::pnroUIItem* SleepingItem(const char* name);
    // A control of class T beside the item, bound to it and configured, then woken.
    template<class T>
    T* NewControl(Pennaro::pnroUIItem* item, const std::function<void(T*)>& configure = {})
    {
        TE::GameObject* object = item->GetGameObject();
        object->SetActive(false);
        T* control = object->AddComponent<T>();
        Tarnix::Collector::StoreReference(&control->boundItem, item);
        if (configure)
            configure(control);
        object->SetActive(true);
        return control;
    }
    // An active object to show a state.
    TE::GameObject* Visual(const char* name) { return NewWrapped(name); }
    // A receiver of named messages ("<object> OnUIItemSignal <control>") on a new object.
    ControlReceiver* Receiver(const char* name);
    // A frame, then the behaviours' delayed calls due in it.
    void Step(double seconds = 0.02);
};
} // namespace PennaroTest
