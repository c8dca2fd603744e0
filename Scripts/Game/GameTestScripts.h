#pragma once
// The game tests' script classes ("GameTest" namespace): a recorder whose methods the tests bind
// as callbacks, and one class on each singleton base.
#include "Scripts/Game/Shell/Singletons.h"

#include <functional>

namespace GameTest
{
class Recorder : public Tarnix::Object
{
    TARNIX_CLASS(Recorder, Tarnix::Object)
public:
    static Recorder* New(const char* name);
    // Each records "<name>" or "<name> <value>" and runs the hook once.
    void Call();
    void Progress(float t);
    void Value(int32_t value);

    Tarnix::String* name;
    static inline std::function<void()> s_Hook;
};

class SceneManagerLike : public Game::Singleton<SceneManagerLike>
{
    TARNIX_CLASS(SceneManagerLike, Game::Singleton<SceneManagerLike>)
};

class PersistentLike : public Game::PersistentSingleton<PersistentLike>
{
    TARNIX_CLASS(PersistentLike, Game::PersistentSingleton<PersistentLike>)
};

class AutoLike : public Game::AutoSingleton<AutoLike>
{
    TARNIX_CLASS(AutoLike, Game::AutoSingleton<AutoLike>)
};

class LockedLike : public Game::LockedSingleton<LockedLike>
{
    TARNIX_CLASS(LockedLike, Game::LockedSingleton<LockedLike>)
};
} // namespace GameTest
