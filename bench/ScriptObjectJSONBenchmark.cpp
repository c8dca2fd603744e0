// A script object's references section read back from JSON: a holder whose SerializeReference
// array names 10,000 or 40,000 objects, each an entry of the section, read into a fresh holder
// (the project: JSONRead and the script-field transfers, which make each object and fill its
// fields) beside RapidJSON used directly on the same text (the peer: the DOM parse, then a
// walk of the section reading each entry's class identity and fields into plain records).
// Runs inside the object model with the script-field test images, so it is built where test
// support is. Compared (tools/bench-ratios):
//   JSONReadReferences ... /10000 and /40000 references.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Platform/Tarnix/Array.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
using SerializationTest::Dog;
using SerializationTest::ReferenceArrayOnly;

template<class T>
T* New() { return static_cast<T*>(T::StaticClass()->NewObject()); }

void Start()
{
    static bool started = [] {
        static int stackTop = 0;
        SetCurrentThreadStackTop(&stackTop);
        StartObjectModel(&ScriptingTest::RegisterScriptingNativeTestTypes);
        SerializationTest::StartSerializationTestScripting();
        InitializeJSONSerializeModule();
        return true;
    }();
    (void)started;
}

// The text of a holder of count dogs, each its own entry.
const std::string& Text(int32_t count)
{
    static std::map<int32_t, std::string> texts;
    std::string& text = texts[count];
    if (text.empty())
    {
        ReferenceArrayOnly* holder = New<ReferenceArrayOnly>();
        holder->m_Animals = Tarnix::ArrayOf<SerializationTest::Animal*>::New(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Dog* dog = New<Dog>();
            dog->m_Legs = i % 5;
            dog->m_Bark = i;
            holder->m_Animals->Data()[i] = dog;
        }
        JSONWrite writer(0);
        WriteScriptObjectToJSON(writer, holder, holder->GetClass());
        core::string out(kMemTempAlloc);
        writer.OutputToString(out, false);
        text.assign(out.c_str(), out.size());
    }
    return text;
}

void ReadProject(benchmark::State& state)
{
    Start();
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    const std::string& text = Text(int32_t(state.range(0)));
    for (auto _ : state)
    {
        ReferenceArrayOnly* holder = New<ReferenceArrayOnly>();
        JSONRead reader(text.c_str(), 0, kMemTempAlloc);
        ReadScriptObjectFromJSON(reader, holder, holder->GetClass());
        if (holder->m_Animals == nullptr || holder->m_Animals->GetLength() != state.range(0))
            std::abort();
        benchmark::DoNotOptimize(holder->m_Animals);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ReadProject)->Name("JSONReadReferences/project")->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

struct PeerEntry
{
    std::string className, nameSpace, assembly;
    int32_t legs = 0, bark = 0, friendLabel = -1;
};

std::string StringMember(const rapidjson::Value& object, const char* name)
{
    auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsString() ? std::string(member->value.GetString(), member->value.GetStringLength()) : std::string();
}

int32_t IntMember(const rapidjson::Value& object, const char* name)
{
    auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsInt() ? member->value.GetInt() : 0;
}

void ReadPeer(benchmark::State& state)
{
    Start();
    const std::string& text = Text(int32_t(state.range(0)));
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>(text.c_str());
        const rapidjson::Value& section = document["references"];
        std::vector<PeerEntry> entries;
        entries.reserve(section.MemberCount());
        for (auto member = section.MemberBegin(); member != section.MemberEnd(); ++member)
        {
            const rapidjson::Value& entry = member->value;
            PeerEntry read;
            auto type = entry.FindMember("type");
            if (type != entry.MemberEnd() && type->value.IsObject())
            {
                read.className = StringMember(type->value, "class");
                read.nameSpace = StringMember(type->value, "ns");
                read.assembly = StringMember(type->value, "asm");
            }
            read.legs = IntMember(entry, "m_Legs");
            read.bark = IntMember(entry, "m_Bark");
            auto friendMember = entry.FindMember("m_Friend");
            if (friendMember != entry.MemberEnd() && friendMember->value.IsObject())
                read.friendLabel = IntMember(friendMember->value, "id");
            entries.push_back(std::move(read));
        }
        if (int64_t(entries.size()) < state.range(0))
            std::abort();
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ReadPeer)->Name("JSONReadReferences/peer-rapidjson")->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
}

// Our own entry: the test support linked here carries a test main of its own.
BENCHMARK_MAIN();
