#include "Scripts/Game/GameTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameTestSupport.h"

#include <cstdio>

namespace GameTest
{
namespace
{
void Record(const std::string& line)
{
    Recorded().push_back(line);
    std::function<void()> hook = std::move(Recorder::s_Hook);
    Recorder::s_Hook = nullptr;
    if (hook)
        hook();
}
} // namespace

Recorder* Recorder::New(const char* name)
{
    auto* recorder = static_cast<Recorder*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&recorder->name, Text(name));
    return recorder;
}

void Recorder::Call()
{
    Record(Utf8(name));
}

void Recorder::Progress(float t)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", t);
    Record(Utf8(name) + " " + text);
}

void Recorder::Value(int32_t value)
{
    Record(Utf8(name) + " " + std::to_string(value));
}

void RegisterTestScripts(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    ClassBuilder<Recorder>(game, "GameTest", "Recorder")
        .Field("name", &Recorder::name)
        .Method("Call", &Recorder::Call)
        .Method("Progress", &Recorder::Progress)
        .Method("Value", &Recorder::Value);
    ClassBuilder<SceneManagerLike> scene(game, "GameTest", "SceneManagerLike");
    Game::RegisterSingletonStatics<SceneManagerLike>(scene);
    ClassBuilder<PersistentLike> persistent(game, "GameTest", "PersistentLike");
    Game::RegisterSingletonStatics<PersistentLike>(persistent);
    ClassBuilder<AutoLike> automatic(game, "GameTest", "AutoLike");
    Game::RegisterSingletonStatics<AutoLike>(automatic);
    ClassBuilder<LockedLike> locked(game, "GameTest", "LockedLike");
    Game::RegisterSingletonStatics<LockedLike>(locked);
}
} // namespace GameTest
