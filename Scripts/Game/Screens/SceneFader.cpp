/*
 * Runs a scene change as three coroutines that hand over to one another: fade-in and hold,
 * asynchronous load, then fade-out and destruction of the loader. LoadScene settles the scene name
 * and starts the first, each routine or ActivateScene starts the next, and the fader carries what
 * they share: the timings, the overlay and the load operation. Clearing that operation is how
 * ActivateScene tells the load routine to stop. Awake has to find the overlay before a request can
 * show it. The registration at the end describes the fader and its routines to the runtime.
 */
#include "Scripts/Game/Screens/SceneFader.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
constexpr int32_t kRoutineDone = -1;

template<class T>
T* NewFaderRoutine(SceneFader* fader)
{
    T* routine = static_cast<T*>(T::StaticClass()->NewObject());
    Collector::StoreReference(&routine->fader, fader);
    return routine;
}
} // namespace

// --- SceneFader ---------------------------------------------------------------------------------

void SceneFader::Ctor()
{
    overlayHoldSeconds = SceneFader::kDefaultSeconds;
    activationDelay = SceneFader::kDefaultSeconds;
    fadeInTime = SceneFader::kDefaultSeconds;
    fadeOutTime = SceneFader::kDefaultSeconds;
}

void SceneFader::Load(Tarnix::String* name)
{
    if (Instance == nullptr)
        Tarnix::Raise(nullptr);
    Instance->LoadScene(name);
}

void SceneFader::LoadScene(Tarnix::String* name)
{
    // An empty or null request keeps the configured scene. The warning needs both names: "Menu"
    // configured and "Board" requested warns and takes "Board", while "Board" over an empty field
    // is silent.
    if (!Tarnix::IsNullOrEmpty(name))
    {
        if (!Tarnix::IsNullOrEmpty(sceneName))
            TE::Debug::LogWarning(Tarnix::String::New(kOverrideWarning));
        Collector::StoreReference(&sceneName, name);
    }
    if (Tarnix::IsNullOrEmpty(sceneName))
    {
        TE::Debug::LogWarning(Tarnix::String::New(kNoSceneWarning));
        return;
    }
    if (loadOperation != nullptr || isLoading)
        return;
    loadStartTime = TE::Time::GetTime();
    isLoading = true;
    // The overlay was deactivated in Awake, so it is switched on before the fade. StartCoroutine
    // runs the routine up to its first yield, so with no fade and no hold the load is requested
    // within this call.
    if (TE::Object::op_Implicit(overlayCanvas))
        overlayCanvas->GetGameObject()->SetActive(true);
    StartCoroutine(SceneFadeInRoutine::New(this)->AsEnumerator());
}

float SceneFader::get_LoadProgress()
{
    return loadOperation != nullptr ? loadOperation->GetProgress() : -1.0f;
}

// The operation is used first and let go second. The null left behind ends SceneLoadRoutine's wait
// and makes a second call raise instead of starting another fade-out.
void SceneFader::ActivateScene()
{
    if (loadOperation == nullptr)
        Tarnix::Raise(nullptr);
    loadOperation->SetAllowSceneActivation(true);
    Collector::StoreReference(&loadOperation, static_cast<TE::AsyncOperation*>(nullptr));
    StartCoroutine(SceneFadeOutRoutine::New(this)->AsEnumerator());
}

void SceneFader::Awake()
{
    Collector::StoreReference(&Instance, this);
    Collector::StoreReference(&overlayCanvas, GetComponentInChildren<TE::Canvas>());
    if (!TE::Object::op_Implicit(overlayCanvas))
        return;
    // Without a canvas the group is not looked up and stays null, which the routines take as
    // nothing to fade. The alpha is zeroed before the object is hidden, so reactivating it shows
    // no flash.
    Collector::StoreReference(&overlayGroup, overlayCanvas->GetComponentInChildren<TE::CanvasGroup>());
    if (TE::Object::op_Implicit(overlayGroup))
        overlayGroup->SetAlpha(0.0f);
    overlayCanvas->GetGameObject()->SetActive(false);
}

void SceneFader::Start()
{
    // A negative time becomes 0, meaning no fade. The hold and the delay need no clamp: they are
    // only compared against, so a negative value ends the wait at once, as 0 does.
    if (fadeInTime < 0.0f)
        fadeInTime = 0.0f;
    if (fadeOutTime < 0.0f)
        fadeOutTime = 0.0f;
    // The load is in Single mode, which unloads the current scene; without this the loader and its
    // coroutines would go with it and the fade-out would not run.
    TE::Object::DontDestroyOnLoad(GetGameObject());
}

TE::CanvasGroup* SceneFader::LiveGroup()
{
    // A destroyed engine object can still have a non-null pointer, so the implicit conversion
    // tests it. Callers then need one null check, repeated after every yield.
    return TE::Object::op_Implicit(overlayGroup) ? overlayGroup : nullptr;
}

// --- The coroutines -----------------------------------------------------------------------------
// Each resumes once a frame. Another script may destroy the overlay between two frames: a fade
// whose group is gone ends there, and the sequence goes on without it.

SceneFadeInRoutine* SceneFadeInRoutine::New(SceneFader* fader)
{
    return NewFaderRoutine<SceneFadeInRoutine>(fader);
}

bool SceneFadeInRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        // With no group at the start the hold is skipped too. A group lost during the fade goes
        // through Hold instead and still waits.
        if (fader->LiveGroup() == nullptr)
        {
            fader->StartCoroutine(SceneLoadRoutine::New(fader)->AsEnumerator());
            return Finish();
        }
        // Taken before the division below, so rate is never computed from zero or a negative time.
        if (fader->fadeInTime <= 0.0f)
            return Hold();
        t = 0.0f;
        rate = 1.0f / fader->fadeInTime;
        [[fallthrough]];
    case 1:
        if (state == 1 && t > 1.0f)
            return Hold();
        if (TE::CanvasGroup* group = fader->LiveGroup())
            group->SetAlpha(TE::Mathf::Lerp(0.0f, 1.0f, t));
        else
            return Hold();
        // t advances after drawing, so the first frame shows alpha 0. A fadeInTime of 0.5 gives
        // rate 2, and a frame of 0.05 s moves t by 0.1.
        t += TE::Time::GetDeltaTime() * rate;
        state = 1;
        return NextFrame();
    case 2:
        // With a hold of 0.1 s and frames of 0.04 s, the passes see 0, 0.04 and 0.08, then 0.12
        // starts the load on the fourth.
        if (hold < fader->overlayHoldSeconds)
        {
            hold += TE::Time::GetDeltaTime();
            return NextFrame();
        }
        fader->StartCoroutine(SceneLoadRoutine::New(fader)->AsEnumerator());
        return Finish();
    default:
        return false;
    }
}

bool SceneFadeInRoutine::Hold()
{
    // The last interpolated step usually falls short of 1, so the end value is set outright.
    if (TE::CanvasGroup* group = fader->LiveGroup())
        group->SetAlpha(1.0f);
    hold = 0.0f;
    // Must be set before MoveNext is re-entered: from a zero fade time the state is still 0, and
    // the call would come back here without end. Re-entering begins the hold in this same frame.
    state = 2;
    return MoveNext();
}

SceneLoadRoutine* SceneLoadRoutine::New(SceneFader* fader)
{
    return NewFaderRoutine<SceneLoadRoutine>(fader);
}

bool SceneLoadRoutine::MoveNext()
{
    namespace SM = TE::SceneManagement;
    switch (state)
    {
    case 0:
    {
        SM::LoadSceneParameters single{};
        single.Ctor(SM::LoadSceneMode::Single);
        // The operation is kept on the fader, not the routine, so get_LoadProgress and
        // ActivateScene can reach it.
        Collector::StoreReference(&fader->loadOperation, SM::SceneManager::LoadSceneAsyncNameIndexInternal(fader->sceneName, -1, single, false));
        if (fader->loadOperation == nullptr)
        {
            // The engine logged why; the overlay stays up and later requests are ignored.
            state = kRoutineDone;
            return NextFrame();
        }
        // Held back in the same step that starts the load, so the scene cannot appear before the
        // delay has passed.
        fader->loadOperation->SetAllowSceneActivation(false);
        state = 1;
        [[fallthrough]];
    }
    case 1:
        // An early ActivateScene took the operation over: nothing is left to wait for.
        if (fader->loadOperation == nullptr)
            return Finish();
        if (fader->loadOperation->GetProgress() < SceneFader::kLoadReadyProgress)
            return NextFrame();
        // Recorded once, as the state moves on. get_LoadDuration therefore covers the fade-in, the
        // hold and the load, but not the activation delay.
        fader->loadReadyTime = TE::Time::GetTime();
        state = 2;
        [[fallthrough]];
    case 2:
        // ActivateScene may also be called during the delay; without this second check the call
        // below would raise on the cleared operation.
        if (fader->loadOperation == nullptr)
            return Finish();
        // Compares clock times instead of adding up frames: ready at 3.0 with a delay of 0.25
        // activates on the first frame at 3.25 or later. A delay of 0 activates in the frame the
        // load became ready.
        if (TE::Time::GetTime() < fader->loadReadyTime + fader->activationDelay)
            return NextFrame();
        fader->ActivateScene();
        state = kRoutineDone;
        return NextFrame();
    default:
        return Finish();
    }
}

SceneFadeOutRoutine* SceneFadeOutRoutine::New(SceneFader* fader)
{
    return NewFaderRoutine<SceneFadeOutRoutine>(fader);
}

bool SceneFadeOutRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        if (fader->LiveGroup() == nullptr || fader->fadeOutTime <= 0.0f)
            return Finished();
        t = 0.0f;
        rate = 1.0f / fader->fadeOutTime;
        [[fallthrough]];
    case 1:
    {
        TE::CanvasGroup* group = fader->LiveGroup();
        // The group is fetched anew each frame. With fadeOutTime 0.25 and frames of 0.04 s, t
        // grows by 0.16: the seventh draw, at 0.96, leaves alpha 0.04, and the next pass ends the
        // fade.
        if ((state == 1 && t >= 1.0f) || group == nullptr)
            return Finished();
        group->SetAlpha(TE::Mathf::Lerp(1.0f, 0.0f, t));
        t += TE::Time::GetDeltaTime() * rate;
        state = 1;
        return NextFrame();
    }
    default:
        return false;
    }
}

// Every way out of the fade-out ends here, including no group and no fade time, so the loader is
// removed even when there was nothing to fade.
bool SceneFadeOutRoutine::Finished()
{
    if (TE::CanvasGroup* group = fader->LiveGroup())
        group->SetAlpha(0.0f);
    TE::Object::Destroy(fader->GetGameObject(), SceneFader::kDestroyDelay);
    return Finish();
}

void RegisterSceneFader(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    // Marks what the sequence works out for itself, so it is not serialized; sceneName and the
    // four times are registered without it because they come from the scene data.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kState = FieldAttributes::Private;
    constexpr uint32_t kHidden = TypeAttributes::NotPublic;
    ClassBuilder<SceneFader>(game, kNamespace, "SceneFader")
        .Field("sceneName", &SceneFader::sceneName)
        .Field("overlayHoldSeconds", &SceneFader::overlayHoldSeconds)
        .Field("activationDelay", &SceneFader::activationDelay)
        .Field("fadeInTime", &SceneFader::fadeInTime)
        .Field("fadeOutTime", &SceneFader::fadeOutTime)
        .Field("loadOperation", &SceneFader::loadOperation, kRunTime)
        .Field("isLoading", &SceneFader::isLoading, kRunTime)
        .Field("loadStartTime", &SceneFader::loadStartTime, kRunTime)
        .Field("loadReadyTime", &SceneFader::loadReadyTime, kRunTime)
        .Field("overlayGroup", &SceneFader::overlayGroup, kRunTime)
        .Field("overlayCanvas", &SceneFader::overlayCanvas, kRunTime)
        .StaticField("Instance", &SceneFader::Instance, TE::RegistrationHelpers::kPrivateStatic)
        .Constructor<&SceneFader::Ctor>()
        .Method("get_Instance", &SceneFader::get_Instance, TE::RegistrationHelpers::kAccessor)
        .Method("Load", &SceneFader::Load)
        .Method("LoadScene", &SceneFader::LoadScene)
        .Method("get_IsLoading", &SceneFader::get_IsLoading, TE::RegistrationHelpers::kAccessor)
        .Method("get_LoadProgress", &SceneFader::get_LoadProgress, TE::RegistrationHelpers::kAccessor)
        .Method("get_LoadDuration", &SceneFader::get_LoadDuration, TE::RegistrationHelpers::kAccessor)
        .Method("ActivateScene", &SceneFader::ActivateScene)
        .Method("Awake", &SceneFader::Awake, MethodAttributes::Private)
        .Method("Start", &SceneFader::Start, MethodAttributes::Private);
    // The state that MoveNext switches on is inherited from TaskRoutine, so it is not among these
    // fields. Hold, like Finished and LiveGroup, is called only from C++ and is not registered.
    ClassBuilder<SceneFadeInRoutine>(game, kNamespace, "SceneFadeInRoutine", kHidden)
        .Field("fader", &SceneFadeInRoutine::fader, kState)
        .Field("t", &SceneFadeInRoutine::t, kState)
        .Field("rate", &SceneFadeInRoutine::rate, kState)
        .Field("hold", &SceneFadeInRoutine::hold, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &SceneFadeInRoutine::MoveNext);
    ClassBuilder<SceneLoadRoutine>(game, kNamespace, "SceneLoadRoutine", kHidden)
        .Field("fader", &SceneLoadRoutine::fader, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &SceneLoadRoutine::MoveNext);
    ClassBuilder<SceneFadeOutRoutine>(game, kNamespace, "SceneFadeOutRoutine", kHidden)
        .Field("fader", &SceneFadeOutRoutine::fader, kState)
        .Field("t", &SceneFadeOutRoutine::t, kState)
        .Field("rate", &SceneFadeOutRoutine::rate, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &SceneFadeOutRoutine::MoveNext);
}
} // namespace Game
