#pragma once
// TrelmEngine.GUITargetAttribute: the displays (a bit mask) a behaviour's GUI method draws on,
// which the engine asks for by name; and the two per-control state classes the engine knows by
// name (TrelmEngine.ScrollViewState, TrelmEngine.SliderState), which hold nothing yet.
#include "Platform/Tarnix/Corlib.h"

namespace Tarnix
{
class Image;
class String;
class TypeObject;
}

namespace TrelmEngine
{
class GUITargetAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(GUITargetAttribute, Tarnix::Attribute)
public:
    static GUITargetAttribute* New(int32_t displayMask);
    // The mask of the first attribute of exactly this class on the class's instance method of that
    // name (declared there or in a parent); -1 without the method or the attribute.
    static int32_t GetGUITargetAttrValue(Tarnix::TypeObject* klass, Tarnix::String* methodName);

    int32_t m_TargetDisplays;
};

class ScrollViewState : public Tarnix::Object
{
    TARNIX_CLASS(ScrollViewState, Tarnix::Object)
public:
    void Ctor() {}
};

class SliderState : public Tarnix::Object
{
    TARNIX_CLASS(SliderState, Tarnix::Object)
public:
    void Ctor() {}
};

void RegisterGUITargetAttribute(Tarnix::Image* module);
} // namespace TrelmEngine
