#pragma once
// WidgetCallback<T>: "WidgetCallback`1", the delegate OxbelTools::GetSharedWidget calls with the
// widget it has just made: (T widget) -> nothing, every target in the order they were combined;
// the first exception ends the call and passes to the caller. One class per widget class, made
// on first use over the generic definition RegisterOxbelTools registers.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"

namespace Oxbel
{
Tarnix::Class* GetWidgetCallbackDefinition();

template<class T>
class WidgetCallback : public Tarnix::MulticastDelegate
{
public:
    using TarnixSelf = WidgetCallback;
    using TarnixBase = Tarnix::MulticastDelegate;
    static Tarnix::Class* StaticClass()
    {
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<WidgetCallback>(GetWidgetCallbackDefinition(), {Tarnix::ClassOf<T*>()})
                                                  .ClassField(&WidgetCallback::m_Class)
                                                  .Method("Invoke", &WidgetCallback::Invoke)
                                                  .Get();
        return s_Class;
    }
    Tarnix::Class* GetClass() const override { return m_Class; }

    using MulticastDelegate::Invoke;
    void Invoke(T* widget)
    {
        void* arguments[] = {static_cast<Tarnix::Object*>(widget)};
        MulticastDelegate::Invoke(arguments, nullptr);
    }

    Tarnix::Class* m_Class;
};
} // namespace Oxbel
