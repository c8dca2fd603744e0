#pragma once
// Every field a class declares itself (instance and static, public and not, in declaration
// order) written to the preferences under its own key, "<class full name>.Field.<field name>",
// by its declared type: int, float and string as the engine's preferences, the rest through
// PrefsStore (longs, vectors, quaternions, colours, arrays and lists of them). A field of any
// other type is logged and left out. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace Game
{
class ReflectivePrefsSaver : public Tarnix::Object
{
    TARNIX_CLASS(ReflectivePrefsSaver, Tarnix::Object)
public:
    // True when every field was written; false at the first field that failed (a refused
    // store, a missing array or list), the earlier fields staying written. Never raises.
    bool Save(Tarnix::Object* target);
    // A new T with every field read back (a missing key reads as the store's default); the
    // fallback when no T could be made. A failure while reading raises to the caller.
    template<class T>
    static T* Load(T* fallback)
    {
        return static_cast<T*>(LoadOf(T::StaticClass(), fallback));
    }
    static Tarnix::Object* LoadOf(Tarnix::Class* klass, Tarnix::Object* fallback);
};

void RegisterReflectivePrefsSaver(Tarnix::Image* game);
} // namespace Game
