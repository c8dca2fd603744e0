#pragma once
// HitEffect: what a hit does to a target (name, value, duration in seconds, the Time.time it was
// applied: 0 until then). HitEffectList is the ordinary List<HitEffect> (the runtime's lists are
// final); its text form, copies and stamping are HitEffectLists'. HitEffectSetting is the stored,
// editable form components keep in their saved data; HitEffectLists::Read and Write are the
// hitEffects property of a component over its settings. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Targeting
{
struct HitEffect
{
    TARNIX_VALUE_TYPE(HitEffect)
    Tarnix::String* name;
    float value;
    float duration;
    float startTime;

    void Ctor(HitEffect other) { *this = other; }
    // max(startTime + duration − Time.time, 0): never negative.
    float GetTimeLeft() const;
    // "<name>: value <value>, duration <duration>, start <startTime>, left <TimeLeft>".
    Tarnix::String* ToString() const;
};

using HitEffectList = Tarnix::List<HitEffect>;

class HitEffectSetting : public Tarnix::Object
{
    TARNIX_CLASS(HitEffectSetting, Tarnix::Object)
public:
    void Ctor();
    void CtorFrom(HitEffect effect);
    static HitEffectSetting* New(HitEffect effect);
    HitEffect ToHitEffect();

    Tarnix::String* m_Name;
    float m_Value;
    float m_Duration;
};

using HitEffectSettings = Tarnix::List<HitEffectSetting*>;

class HitEffectLists : public Tarnix::Object
{
    TARNIX_CLASS(HitEffectLists, Tarnix::Object)
public:
    static HitEffectList* New();
    // A copy of the effects, in order; a null list raises NullReferenceException.
    static HitEffectList* Copy(HitEffectList* effects);
    // A new list of copies stamped with the current Time.time; the list itself stays.
    static HitEffectList* CopyWithStartTime(HitEffectList* effects);
    // Each effect's text form joined by the list separator.
    static Tarnix::String* ToString(HitEffectList* effects);
    // The hitEffects property: a read builds a new list from the settings; a write empties the
    // settings and makes one per effect (a null list raises NullReferenceException).
    static HitEffectList* Read(HitEffectSettings* settings);
    static void Write(HitEffectSettings* settings, HitEffectList* effects);
};

void RegisterHitEffect(Tarnix::Image* game);
} // namespace Targeting
