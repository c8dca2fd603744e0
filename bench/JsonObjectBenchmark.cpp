// The game's JSON value tree on the online client's event bodies beside RapidJSON: a parse into
// the tree (the peer: RapidJSON's DOM parse of the same text) and a compact print of it (the
// peer: RapidJSON's Writer over the parsed document). Each side reads its own string form: the
// tree the script runtime's UTF-16 strings, RapidJSON UTF-8. The tree runs inside the script
// runtime started as the player starts it. Compared (tools/bench-ratios):
//   JsonChatParse, JsonChatPrint .............. a chat history of 50 messages
//   JsonLeaderboardParse, JsonLeaderboardPrint  a leaderboard reply of 100 player records
//   JsonCountParse, JsonCountPrint ............ a small count event
#include "Modules/Physics2D/Physics2DModule.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Game/GameScripts.h"
#include "Scripts/Game/Online/JsonObject.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using Game::JsonObject;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "JsonObjectBenchmark: %s\n", what);
    std::exit(1);
}

// Each piece in turn (appends: Release builds warn on + chains over temporaries).
template<class... P>
void Add(std::string& text, const P&... pieces)
{
    (text.append(pieces), ...);
}

// The event bodies as the server sends them: an array of the event name and its data.
std::string ChatHistory()
{
    std::string text = "[\"chatHistory\",{\"room\":\"room-17\",\"messages\":[";
    for (int i = 0; i < 50; ++i)
    {
        const std::string player = std::to_string(i % 7);
        Add(text, i ? "," : "", "{\"from\":\"player", player, "\",\"name\":\"Player ", player, "\",\"text\":\"good game, well played: round ",
            std::to_string(i), " [again]\",\"sent\":", std::to_string(1000 + i * 13), ".5,\"mine\":", i % 3 ? "false" : "true", "}");
    }
    text.append("]}]");
    return text;
}

std::string Leaderboard()
{
    std::string text = "[\"leaderboard\",{\"page\":1,\"players\":[";
    for (int i = 0; i < 100; ++i)
        Add(text, i ? "," : "", "{\"id\":\"u", std::to_string(40000 + i), "\",\"name\":\"Player ", std::to_string(i), "\",\"score\":",
            std::to_string(100000 - i * 731), ",\"wins\":", std::to_string(300 - i), ",\"losses\":", std::to_string(i / 3), ",\"ratio\":0.",
            std::to_string(9 - i % 9), "25,\"level\":", std::to_string(130 - i), ",\"country\":\"DE\",\"avatar\":\"https://pictures.invalid/avatars/",
            std::to_string(i), ".png\",\"online\":", i % 2 ? "true" : "false", "}");
    text.append("]}]");
    return text;
}

std::string CountEvent()
{
    return "[\"onlineCount\",{\"count\":1234}]";
}

void StartRuntime()
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    });
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        Fail("the script runtime did not start");
    RegisterEngineScriptImages();
    RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
    RegisterGameScriptImage();
    if (!Tarnix::VerifyMetadata())
        Fail("the game image failed the metadata check");
}

Tarnix::String* ScriptText(const std::string& text)
{
    return Tarnix::String::NewWithLength(text.data(), text.size());
}

void ParseProject(benchmark::State& state, std::string (*body)())
{
    const std::string text = body();
    Tarnix::String* source = ScriptText(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonObject::FromText(source));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    Tarnix::Collector::Collect();
}

void ParsePeer(benchmark::State& state, std::string (*body)())
{
    const std::string text = body();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.IsArray());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void PrintProject(benchmark::State& state, std::string (*body)())
{
    const std::string text = body();
    JsonObject* tree = JsonObject::FromText(ScriptText(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->Print(false));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    Tarnix::Collector::Collect();
}

void PrintPeer(benchmark::State& state, std::string (*body)())
{
    const std::string text = body();
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void Register(const char* name, std::string (*body)())
{
    const struct
    {
        const char* operation;
        const char* side;
        void (*run)(benchmark::State&, std::string (*)());
    } cases[] = {
        {"Parse", "/project", &ParseProject},
        {"Parse", "/peer-rapidjson", &ParsePeer},
        {"Print", "/project", &PrintProject},
        {"Print", "/peer-rapidjson", &PrintPeer},
    };
    for (const auto& entry : cases)
    {
        std::string caseName = name;
        Add(caseName, entry.operation, entry.side);
        benchmark::RegisterBenchmark(caseName.c_str(), entry.run, body)->Unit(benchmark::kMicrosecond);
    }
}
} // namespace

// The tree needs the script runtime up before any benchmark; a benchmark process never shuts it
// down.
int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartRuntime();
    Register("JsonChat", &ChatHistory);
    Register("JsonLeaderboard", &Leaderboard);
    Register("JsonCount", &CountEvent);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
