/*
 * Measures the frame rate for an on-screen display and passes log messages on behind a switch.
 * Start opens the first window or disables the component; Update then gathers one sample per frame
 * and, when the window runs out, writes the text and clears the sums for the next. The log methods
 * are independent of this and share only their static flag. The registration at the end makes both
 * classes known to the script runtime by name.
 */
#include "Scripts/Game/Shell/FpsCounter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
constexpr float kInterval = 0.5f;
constexpr TE::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr TE::Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr TE::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

TE::Color RateColour(float fps)
{
    return fps < 10.0f ? kRed : fps < 30.0f ? kYellow : kGreen;
}
} // namespace

void FpsCounter::Ctor()
{
    interval = kInterval;
}

void FpsCounter::Start()
{
    if (TE::Object::op_Implicit(display))
    {
        timeLeft = interval;
        return;
    }
    TE::Debug::Log(Tarnix::String::New(GameNames::kLogFpsWithoutDisplay));
    // Once disabled, the component gets no Update, so the fields stay as they were.
    SetEnabled(false);
}

void FpsCounter::Update()
{
    const float delta = TE::Time::GetDeltaTime();
    timeLeft -= delta;
    // At time scale 0 the division would be 0 / 0, and the NaN would spoil the sum for the rest of
    // the window.
    if (delta > 0.0f)
    {
        // At time scale 0.5 and 64 real frames a second, delta is 1/128 s and 0.5 / (1/128) gives
        // 64.
        accumulated += TE::Time::GetTimeScale() / delta;
        ++frames;
    }
    if (timeLeft > 0.0f)
        return;
    const float fps = frames > 0 ? accumulated / float(frames) : 0.0f;
    // The display may have been destroyed since Start; the window is restarted all the same.
    if (TE::Object::op_Implicit(display))
    {
        char text[32];
        std::snprintf(text, sizeof(text), GameNames::kFpsFormat, double(fps));
        display->set_content(Tarnix::String::New(text));
        display->set_tintTop(RateColour(fps));
        display->set_tintBottom(RateColour(fps));
    }
    // Starts a full interval and drops the overshoot: at 25 frames a second each window is 13
    // frames, 0.52 s.
    timeLeft = interval;
    accumulated = 0.0f;
    frames = 0;
}

void LogGate::Log(Tarnix::Object* message)
{
    if (enabled)
        TE::Debug::Log(message);
}

void LogGate::LogWarning(Tarnix::Object* message)
{
    if (enabled)
        TE::Debug::LogWarning(message);
}

void LogGate::LogError(Tarnix::Object* message)
{
    if (enabled)
        TE::Debug::LogError(message);
}

void RegisterFpsCounter(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = FpsCounter;
    constexpr auto kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, GameNames::kNamespace, "FpsCounter")
        .Field("display", &Self::display)
        .Field("interval", &Self::interval)
        .Field("accumulated", &Self::accumulated, kState)
        .Field("frames", &Self::frames, kState)
        .Field("timeLeft", &Self::timeLeft, kState)
        .Constructor<&Self::Ctor>()
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private);
    // Abstract and sealed together are how the metadata marks a static class.
    ClassBuilder<LogGate>(game, GameNames::kNamespace, "LogGate", TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed)
        .StaticField("enabled", &LogGate::enabled)
        .Method("Log", &LogGate::Log)
        .Method("LogWarning", &LogGate::LogWarning)
        .Method("LogError", &LogGate::LogError);
}
} // namespace Game
