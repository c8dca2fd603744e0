#pragma once
// TweenDriver<T> ("TweenDriver`1"): runs one tween of the value type T at a time as a coroutine
// on a container behaviour. T offers HasTarget(), GetDuration() (seconds), GetIgnoreTimeScale()
// and AdvanceTween(fraction 0..1). Starting a tween stops the running one without applying its
// end value; on an inactive container the end value applies at once. Main thread only.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/CanvasUIGenerics.h"

#include <algorithm>
#include <new>

namespace CanvasUI
{
template<class T>
concept TweenValue = requires(T tween, float fraction) {
    { tween.HasTarget() } -> std::convertible_to<bool>;
    { tween.GetDuration() } -> std::convertible_to<float>;
    { tween.GetIgnoreTimeScale() } -> std::convertible_to<bool>;
    tween.AdvanceTween(fraction);
};

// The routine ("TweenRoutine`1"): each step adds the frame time, applies the fraction and waits a
// frame; once the duration is reached it applies 1 and ends. Without a target it applies nothing.
template<TweenValue T>
class TweenRoutine final : public Tarnix::Object
{
public:
    using TarnixSelf = TweenRoutine;
    using TarnixBase = Tarnix::Object;

    static Tarnix::Class* StaticClass()
    {
        using namespace Tarnix;
        constexpr uint16_t kAccessor = MethodAttributes::Public | MethodAttributes::SpecialName;
        static Class* const s_Class = ClassBuilder<TweenRoutine>(GetTweenRoutineDefinition(), {ClassOf<T>()})
                                          .Field("tween", &TweenRoutine::m_Tween, FieldAttributes::Private)
                                          .Field("elapsed", &TweenRoutine::m_Elapsed, FieldAttributes::Private)
                                          .Field("state", &TweenRoutine::m_State, FieldAttributes::Private)
                                          .template Interface<IEnumerator>()
                                          .template Interface<IDisposable>()
                                          .Method("MoveNext", &TweenRoutine::MoveNext)
                                          .Method("get_Current", &TweenRoutine::GetCurrent, kAccessor)
                                          .Method("Reset", &TweenRoutine::Reset)
                                          .Method("Dispose", &TweenRoutine::Dispose)
                                          .Get();
        return s_Class;
    }
    Tarnix::Class* GetClass() const override { return StaticClass(); }

    static TweenRoutine* New(const T& tween)
    {
        auto* routine = static_cast<TweenRoutine*>(StaticClass()->NewObject());
        if (routine == nullptr)
            throw std::bad_alloc();
        routine->m_Tween = tween;
        return routine;
    }
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    bool MoveNext()
    {
        if (m_State == kStart)
        {
            if (!m_Tween.HasTarget())
                return Finish();
            m_Elapsed = 0.0f;
            m_State = kRunning;
        }
        if (m_State != kRunning)
            return false;
        const float duration = m_Tween.GetDuration();
        if (m_Elapsed < duration)
        {
            m_Elapsed += m_Tween.GetIgnoreTimeScale() ? TrelmEngine::Time::GetUnscaledDeltaTime() : TrelmEngine::Time::GetDeltaTime();
            m_Tween.AdvanceTween(std::clamp(m_Elapsed / duration, 0.0f, 1.0f));
            return true;
        }
        m_Tween.AdvanceTween(1.0f);
        return Finish();
    }
    Tarnix::Object* GetCurrent() { return nullptr; }
    [[noreturn]] void Reset() { RaiseTweenRoutineReset(); }
    void Dispose() { m_State = kDone; }

    T m_Tween;
    float m_Elapsed;
    int32_t m_State;

private:
    static constexpr int32_t kStart = 0;
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kDone = 2;
    bool Finish()
    {
        m_State = kDone;
        return false;
    }
};

template<TweenValue T>
class TweenDriver final : public Tarnix::Object
{
public:
    using TarnixSelf = TweenDriver;
    using TarnixBase = Tarnix::Object;
    using Routine = TweenRoutine<T>;

    static Tarnix::Class* StaticClass()
    {
        using namespace Tarnix;
        static Class* const s_Class = ClassBuilder<TweenDriver>(GetTweenDriverDefinition(), {ClassOf<T>()})
                                          .Field("m_CoroutineContainer", &TweenDriver::m_Container, FieldAttributes::Private)
                                          .Field("m_Tween", &TweenDriver::m_Routine, FieldAttributes::Private)
                                          .Get();
        return s_Class;
    }
    Tarnix::Class* GetClass() const override { return StaticClass(); }

    static TweenDriver* New()
    {
        auto* driver = static_cast<TweenDriver*>(StaticClass()->NewObject());
        if (driver == nullptr)
            throw std::bad_alloc();
        return driver;
    }

    void Init(TrelmEngine::MonoBehaviour* container) { Tarnix::Collector::StoreReference(&m_Container, container); }

    void BeginTween(const T& tween)
    {
        if (m_Container == nullptr)
        {
            LogTweenWithoutContainer();
            return;
        }
        EndTween();
        if (!m_Container->GetGameObject()->GetActiveInHierarchy())
        {
            T applied = tween;
            applied.AdvanceTween(1.0f);
            return;
        }
        Routine* routine = Routine::New(tween);
        Tarnix::Collector::StoreReference(&m_Routine, routine);
        m_Container->StartCoroutine(routine->AsEnumerator());
    }

    void EndTween()
    {
        if (m_Routine == nullptr)
            return;
        Routine* routine = m_Routine;
        Tarnix::Collector::StoreReference(&m_Routine, static_cast<Routine*>(nullptr));
        if (TrelmEngine::Object::op_Implicit(m_Container))
            m_Container->StopCoroutine(routine->AsEnumerator());
    }

    TrelmEngine::MonoBehaviour* m_Container;
    Routine* m_Routine;
};
} // namespace CanvasUI
