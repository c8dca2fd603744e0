// The JSON transfers beside RapidJSON used directly: reading a 1 MiB document of numbers and
// strings into native arrays (the peer: RapidJSON's DOM parse, then a walk into the same
// arrays) and writing the arrays as JSON text (the peer: RapidJSON's Writer called per value).
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <string>

namespace
{
    // One Transfer serves both directions: JSONRead fills the two arrays through it and JSONWrite
    // emits them, so both project benchmarks run the same field list.
    struct Payload
    {
        dynamic_array<float> numbers { kMemDefault };
        dynamic_array<core::string> names { kMemDefault };

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The peer functions spell the keys "numbers" and "names" by hand, so renaming one
            // here means renaming it in ReadPeer and WritePeer too.
            transfer.Transfer(numbers, "numbers");
            transfer.Transfer(names, "names");
        }
    };

    // About 1 MiB: half numbers with fractions, half short strings.
    const Payload& SamplePayload()
    {
        // Built once, on the first call, and shared by reference afterwards; callers that need a
        // mutable Payload take a copy.
        static Payload payload = [] {
            Payload p;
            // The values climb in steps of about 0.37, from -5000 at i = 0 to about 9799.63 at i =
            // 39999, so signs and digit counts vary.
            for (int i = 0; i < 40000; ++i)
                p.numbers.push_back(float(i) * 0.37f - 5000.0f);
            char name[32];
            for (int i = 0; i < 30000; ++i)
            {
                // The longest result, "item-29999-name", has 15 characters and fits the buffer
                // with its terminator.
                snprintf(name, sizeof(name), "item-%d-name", i);
                p.names.push_back(core::string(name, kMemDefault));
            }
            return p;
        }();
        return payload;
    }

    // The project's writer produces this text once, and both readers parse the same bytes.
    const std::string& SampleText()
    {
        static std::string text = [] {
            // Transfer is not const, so the shared payload has to be copied before it can be
            // written.
            Payload payload = SamplePayload();
            JSONWrite writer(0);
            payload.Transfer(writer);
            core::string out(kMemDefault);
            writer.OutputToString(out, false);
            return std::string(out.c_str(), out.size());
        }();
        return text;
    }

    void ReadProject(benchmark::State& state)
    {
        // Fetched before the loop so that building the text on first use stays out of the measured
        // time.
        const std::string& text = SampleText();
        for (auto _ : state)
        {
            // A fresh payload each iteration makes the arrays start empty, so their growth and
            // release are part of the time, as in ReadPeer.
            Payload payload;
            JSONRead reader(text.c_str(), 0, kMemTempAlloc);
            payload.Transfer(reader);
            benchmark::DoNotOptimize(payload.numbers.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    }
    BENCHMARK(ReadProject)->Name("JSONReadArrays/project")->Unit(benchmark::kMillisecond);

    void ReadPeer(benchmark::State& state)
    {
        const std::string& text = SampleText();
        for (auto _ : state)
        {
            Payload payload;
            rapidjson::Document document;
            // The same promises as the project's reader: exact doubles, UTF-8 checked.
            document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>(text.c_str());
            const rapidjson::Value& numbers = document["numbers"];
            // The elements can stay uninitialized because the loop below overwrites each one; the
            // strings further down must be constructed before assign can be called on them.
            payload.numbers.resize_uninitialized(numbers.Size());
            for (rapidjson::SizeType i = 0; i < numbers.Size(); ++i)
                payload.numbers[i] = float(numbers[i].GetDouble());
            const rapidjson::Value& names = document["names"];
            payload.names.resize_initialized(names.Size());
            for (rapidjson::SizeType i = 0; i < names.Size(); ++i)
                payload.names[i].assign(names[i].GetString(), names[i].GetStringLength());
            benchmark::DoNotOptimize(payload.numbers.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    }
    BENCHMARK(ReadPeer)->Name("JSONReadArrays/peer-rapidjson")->Unit(benchmark::kMillisecond);

    void WriteProject(benchmark::State& state)
    {
        Payload payload = SamplePayload();
        for (auto _ : state)
        {
            JSONWrite writer(0);
            payload.Transfer(writer);
            core::string text(kMemTempAlloc);
            writer.OutputToString(text, false);
            benchmark::DoNotOptimize(text.c_str());
        }
        // Both writers are credited with the size of SampleText, so their byte rates differ only
        // by time, even if the peer's text has another length. Calling it after the loop keeps its
        // construction untimed.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SampleText().size()));
    }
    BENCHMARK(WriteProject)->Name("JSONWriteArrays/project")->Unit(benchmark::kMillisecond);

    void WritePeer(benchmark::State& state)
    {
        const Payload& payload = SamplePayload();
        for (auto _ : state)
        {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            writer.StartObject();
            writer.Key("numbers");
            writer.StartArray();
            // Widening to double makes the Writer print the digits of the double: the second
            // element, near -4999.63, comes out as -4999.6298828125.
            for (float number : payload.numbers)
                writer.Double(double(number));
            writer.EndArray();
            writer.Key("names");
            writer.StartArray();
            for (const core::string& name : payload.names)
                writer.String(name.c_str(), rapidjson::SizeType(name.size()));
            writer.EndArray();
            writer.EndObject();
            benchmark::DoNotOptimize(buffer.GetString());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SampleText().size()));
    }
    BENCHMARK(WritePeer)->Name("JSONWriteArrays/peer-rapidjson")->Unit(benchmark::kMillisecond);
}
