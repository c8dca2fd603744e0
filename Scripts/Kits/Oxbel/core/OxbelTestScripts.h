#pragma once
// Script classes of the kit's tests, in the namespace "OxbelTests" of the game image: a
// component whose methods callback lists call by name (recording what ran, changing the list it
// runs from, raising, destroying itself), a holder of a callback list as scene data stores it, a
// component whose field an argument record reads, and a plain object for raw callbacks.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
class EventDelegate;
class EventDelegateCallback;
} // namespace Oxbel

namespace OxbelTest
{
namespace TE = TrelmEngine;

class CallRecorder : public TE::MonoBehaviour
{
    TARNIX_CLASS(CallRecorder, TE::MonoBehaviour)
public:
    void OnPlay();
    void Count(int32_t count);
    void Named(Tarnix::String* name, float amount);
    int32_t Result();
    void Fail();
    void TakeOut(int32_t& value);
    void RemoveSelf();
    void AppendTwo();
    void DestroySelf();
    void OnPlayOnce();
    Tarnix::String* GetLabel();

    int32_t score;
    Tarnix::String* label;
    // The list the callbacks that change a list change.
    static inline Tarnix::List<Oxbel::EventDelegate*>* running = nullptr;
};

class CallbackHolder : public TE::MonoBehaviour
{
    TARNIX_CLASS(CallbackHolder, TE::MonoBehaviour)
public:
    Tarnix::List<Oxbel::EventDelegate*>* onPlay;
};

// A component whose class name starts with the kit's "UI".
class UIProbe : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIProbe, TE::MonoBehaviour)
};

class RawListener : public Tarnix::Object
{
    TARNIX_CLASS(RawListener, Tarnix::Object)
public:
    void Ping();
    static RawListener* New();
};

// A callback bound to the object's parameterless method of that name.
Oxbel::EventDelegateCallback* CallbackOf(Tarnix::Object* target, const char* method);

void RegisterTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
