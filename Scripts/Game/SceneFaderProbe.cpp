/*
 * Drives the scene fader from a schedule and logs how it behaves. Start creates the loader, Update
 * issues the loads due in the current frame, and LateUpdate compares the fader with what was
 * already logged and prints the differences. Milestones such as full alpha are latched and print
 * once, while progress and scene lines print on each change. One chosen frame also gets a full
 * report.
 */
#include "Scripts/Game/SceneFaderProbe.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/SceneFader.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The attribute has the compiler check the arguments against the format, which is parameter 1,
// with the values starting at parameter 2.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...)
{
    std::printf("fader %d: ", TE::Time::GetFrameCount());
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    std::fflush(stdout);
}

// Sorts progress into bands that index the label table in LateUpdate: -1 gives 1, 0 gives 2, and
// the ready threshold or more gives 3. 0 is never returned, so a zeroed progressShown means
// nothing printed yet and the first reading always prints.
int32_t ProgressClass(float progress)
{
    return progress < 0.0f ? 1 : progress < SceneFader::kLoadReadyProgress ? 2 : 3;
}

const char* OverlayState(SceneFader* fader)
{
    if (!TE::Object::op_Implicit(fader->overlayCanvas))
        return "none";
    // Asks for the state in the hierarchy, so an overlay under an inactive parent counts as hidden
    // too.
    return fader->overlayCanvas->GetGameObject()->GetActiveInHierarchy() ? "shown" : "hidden";
}
} // namespace

void SceneFaderProbe::Start()
{
    // The probe has to outlive the scene changes it requests, or its schedule and latches would go
    // with the first scene.
    TE::Object::DontDestroyOnLoad(GetGameObject());
    if (TE::Object::op_Implicit(loaderPrefab))
        TE::Object::Instantiate(loaderPrefab);
}

void SceneFaderProbe::Update()
{
    if (requestFrames == nullptr || requestNames == nullptr)
        return;
    const int32_t frame = TE::Time::GetFrameCount();
    // The two arrays pair up by index and the shorter one ends the loop. With frames 5 and 40 and
    // names A and B, frame 40 requests B. Entries with the same frame are all issued, in array
    // order. The match is exact, so a frame that passed before the first Update is not made up
    // for.
    for (int32_t i = 0; i < requestFrames->GetLength() && i < requestNames->GetLength(); ++i)
        if ((*requestFrames)[i] == frame)
        {
            Tarnix::String* name = (*requestNames)[i];
            SceneFader* fader = SceneFader::get_Instance();
            if (TE::Object::op_Implicit(fader))
                Print("request \"%s\", fade in %g out %g", Tarnix::Utf8Of(name).c_str(), fader->fadeInTime, fader->fadeOutTime);
            // Called even without a live fader; only the line above depends on one.
            SceneFader::Load(name);
        }
}

void SceneFaderProbe::LateUpdate()
{
    SceneFader* fader = SceneFader::get_Instance();
    const bool alive = TE::Object::op_Implicit(fader);
    if (alive)
    {
        // Lets the loss of the loader be told from its not having appeared yet.
        loaderSeen = true;
        if (fader->get_IsLoading() && !loadingShown)
        {
            // Never cleared, so only the first load seen gets this line.
            loadingShown = true;
            Print("loading %s", Tarnix::Utf8Of(fader->sceneName).c_str());
        }
        static const char* const kProgress[] = {"", "-1", "below 0.9", "0.9"};
        const int32_t progress = ProgressClass(fader->get_LoadProgress());
        if (progress != progressShown)
        {
            progressShown = progress;
            Print("progress %s", kProgress[progress]);
        }
        if (TE::CanvasGroup* group = fader->LiveGroup())
        {
            const float alpha = group->GetAlpha();
            // Exact comparisons: only the end points of the fade count. Zero is accepted only
            // after a one, so the alpha 0 before a fade in is ignored: 0, 0.5, 1, 0.4, 0 prints
            // "alpha 1" and then a single "alpha 0".
            if (alpha == 1.0f && !alphaOneShown)
            {
                alphaOneShown = true;
                Print("alpha 1");
            }
            else if (alpha == 0.0f && alphaOneShown && !alphaZeroShown)
            {
                alphaZeroShown = true;
                Print("alpha 0");
            }
        }
    }
    else if (loaderSeen && !goneShown)
    {
        goneShown = true;
        Print("loader gone");
    }
    Tarnix::String* scene = TE::SceneManagement::SceneManager::GetActiveScene().GetName();
    // Compares the text, since equal names need not be the same string object.
    if (Tarnix::Utf8Of(scene) != Tarnix::Utf8Of(sceneShown))
    {
        Collector::StoreReference(&sceneShown, scene);
        Print("scene %s", Tarnix::Utf8Of(scene).c_str());
    }
    // Comes after the change lines, so in the report frame those are printed first.
    if (TE::Time::GetFrameCount() != reportFrame)
        return;
    if (!alive)
    {
        Print("report: loader gone");
        return;
    }
    TE::CanvasGroup* group = fader->LiveGroup();
    // An alpha of -1 stands for no live group, as a real alpha lies between 0 and 1.
    Print("report: loading %d, progress %g, overlay %s, alpha %g, loader alive", int(fader->get_IsLoading()), fader->get_LoadProgress(),
          OverlayState(fader), group != nullptr ? group->GetAlpha() : -1.0f);
}

void RegisterSceneFaderProbe(Tarnix::Image* game)
{
    using namespace Tarnix;
    // Marks the latches as run-time state, kept out of the serialized data, unlike the four setup
    // fields registered without it.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<SceneFaderProbe>(game, GameNames::kNamespace, "SceneFaderProbe")
        .Field("loaderPrefab", &SceneFaderProbe::loaderPrefab)
        .Field("requestFrames", &SceneFaderProbe::requestFrames)
        .Field("requestNames", &SceneFaderProbe::requestNames)
        .Field("reportFrame", &SceneFaderProbe::reportFrame)
        .Field("loadingShown", &SceneFaderProbe::loadingShown, kRunTime)
        .Field("progressShown", &SceneFaderProbe::progressShown, kRunTime)
        .Field("alphaOneShown", &SceneFaderProbe::alphaOneShown, kRunTime)
        .Field("alphaZeroShown", &SceneFaderProbe::alphaZeroShown, kRunTime)
        .Field("loaderSeen", &SceneFaderProbe::loaderSeen, kRunTime)
        .Field("goneShown", &SceneFaderProbe::goneShown, kRunTime)
        .Field("sceneShown", &SceneFaderProbe::sceneShown, kRunTime)
        .Method("Start", &SceneFaderProbe::Start, MethodAttributes::Private)
        .Method("Update", &SceneFaderProbe::Update, MethodAttributes::Private)
        .Method("LateUpdate", &SceneFaderProbe::LateUpdate, MethodAttributes::Private);
}
} // namespace Game
