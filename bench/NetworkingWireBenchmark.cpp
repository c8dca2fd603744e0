// The networking package's writer and reader beside a direct loop over a byte vector doing the
// same encodings (the peer: no script objects, no checked array access): 1,000,000 packed
// integers (a spread over the one- to five-byte forms) and 100,000 texts of 64 ASCII
// characters (UTF-16 in, UTF-8 with a u16 count on the wire, UTF-16 out). The writer runs
// inside the script runtime started as the player starts it. Compared (tools/bench-ratios):
//   WirePackedWrite, WirePackedRead ... 1,000,000 packed integers
//   WireTextWrite, WireTextRead ....... 100,000 texts of 64 characters
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/Networking/NetworkingScripts.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using TrelmEngine::Networking::PackedIntReader;
using TrelmEngine::Networking::PackedIntWriter;

constexpr int kIntegers = 1000000;
constexpr int kTexts = 100000;
constexpr int kTextLength = 64;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "NetworkingWireBenchmark: %s\n", what);
    std::exit(1);
}

// Brings things up in the order they build on each other: the object model with its types, the
// internal calls, the script runtime, then the script images and the networking scripts. If
// binding the internal calls fails, the runtime is not even tried, and Fail ends the process, so
// no benchmark runs on a half-started runtime.
void StartRuntime()
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
    });
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        Fail("the script runtime did not start");
    RegisterEngineScriptImages();
    RegisterNetworkingScripts(Tarnix::Image::Create(kNetworkingImageFileName));
}

// Values of every packed length, mostly small as ids and counts are.
std::vector<uint32_t> Values()
{
    std::vector<uint32_t> values(kIntegers);
    // A fixed start value, so the write and read cases on both sides all work on the same
    // sequence.
    uint32_t state = 12345;
    for (uint32_t& value : values)
    {
        state = state * 1664525u + 1013904223u;
        // The top four bits choose the length class. 0 to 7 (half of the values) stay below 241
        // and take one byte; 8 to 11 stay below 2,288, at most two bytes; 12 and 13 stay below
        // 67,824, at most three. 14 keeps the upper 24 bits, at least 0xE00000, and takes four
        // bytes. 15 keeps the whole state, at least 0xF0000000, and takes five.
        const uint32_t pick = state >> 28;
        value = pick < 8 ? (state >> 8) % 241 : pick < 12 ? (state >> 8) % 2288 : pick < 14 ? (state >> 8) % 67824 : pick < 15 ? state >> 8 : state;
    }
    return values;
}

// --- the peer: the same encodings over a byte vector --------------------------------------

void PeerWritePacked(std::vector<uint8_t>& out, uint32_t v)
{
    if (v <= 240)
        return out.push_back(static_cast<uint8_t>(v));
    // Two bytes, the first between 241 and 248. For 1000, 760 is left after taking off 240, giving
    // 243 and 248. The limit 2287 leaves 2047, giving 248 and 255, the last pair of this form.
    if (v <= 2287)
    {
        out.push_back(static_cast<uint8_t>((v - 240) / 256 + 241));
        return out.push_back(static_cast<uint8_t>((v - 240) % 256));
    }
    // The marker 249, then the distance from 2288 with the high byte first. 10000 leaves 7712 and
    // becomes 249, 30, 32. The limit 67823 leaves 65535, the most two bytes can hold.
    if (v <= 67823)
    {
        out.push_back(249);
        out.push_back(static_cast<uint8_t>((v - 2288) / 256));
        return out.push_back(static_cast<uint8_t>((v - 2288) % 256));
    }
    // The first byte is 250 for three bytes and 251 for four, and here the low byte comes first,
    // unlike the form above: 100000 (0x0186A0) becomes 250, 0xA0, 0x86, 0x01.
    const int bytes = v <= 0xFFFFFF ? 3 : 4;
    out.push_back(static_cast<uint8_t>(247 + bytes));
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Undoes PeerWritePacked and moves the caller's pointer past the value, so that repeated calls
// walk through the buffer. There is no end check: the caller must ask for no more values than were
// written.
uint32_t PeerReadPacked(const uint8_t*& p)
{
    const uint32_t a = *p++;
    if (a <= 240)
        return a;
    // Reads 243, 248 as 240 + 256 * 2 + 248 = 1000.
    if (a <= 248)
        return 240 + 256 * (a - 241) + *p++;
    if (a == 249)
    {
        const uint32_t v = 2288 + 256 * p[0] + p[1];
        p += 2;
        return v;
    }
    // Only 250 and above get here. 250 means three bytes and everything higher is read as four.
    const int bytes = a == 250 ? 3 : 4;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(*p++) << (8 * i);
    return v;
}

void PeerWriteText(std::vector<uint8_t>& out, const std::u16string& text)
{
    // The UTF-8 length is known only after encoding, so two bytes are set aside and filled in at
    // the end. The position is kept as an index, because a pointer would dangle once the vector
    // grows.
    const size_t start = out.size();
    out.resize(start + 2);
    for (char16_t c : text)
    {
        // Each UTF-16 unit is encoded by itself in one, two or three bytes; U+00E9, for example,
        // becomes 0xC3, 0xA9. The sample text takes only the first branch.
        if (c < 0x80)
            out.push_back(static_cast<uint8_t>(c));
        else if (c < 0x800)
            out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6))), out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        else
            out.push_back(static_cast<uint8_t>(0xE0 | (c >> 12))), out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F))),
                out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
    // Counts the encoded bytes, not the characters, and leaves out the two count bytes. It is
    // stored low byte first, so the 64-letter sample starts with 64, 0. The text must encode to at
    // most 65,535 bytes to fit.
    const size_t count = out.size() - start - 2;
    out[start] = static_cast<uint8_t>(count);
    out[start + 1] = static_cast<uint8_t>(count >> 8);
}

std::u16string PeerReadText(const uint8_t*& p)
{
    const size_t count = p[0] | (p[1] << 8);
    p += 2;
    std::u16string text;
    // The byte count is an upper bound for the units, since each takes at least one byte, so the
    // string never has to grow while decoding.
    text.reserve(count);
    const uint8_t* end = p + count;
    while (p < end)
    {
        const uint8_t b = *p++;
        // The lead byte gives the length: below 0x80 the unit is complete, below 0xE0 one more
        // byte follows, otherwise two. Like PeerReadPacked, this relies on well-formed input.
        if (b < 0x80)
            text.push_back(b);
        else if (b < 0xE0)
            text.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (*p++ & 0x3F)));
        else
        {
            text.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F)));
            p += 2;
        }
    }
    return text;
}

// Letters a to z, repeated up to 64. Being ASCII, a text takes 66 bytes on the wire: two for the
// count and one per letter.
std::u16string SampleText()
{
    std::u16string text;
    for (int i = 0; i < kTextLength; ++i)
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    return text;
}

// --- the cases ------------------------------------------------------------------------------

void PackedWriteProject(benchmark::State& state)
{
    const std::vector<uint32_t> values = Values();
    PackedIntWriter* writer = PackedIntWriter::New();
    for (auto _ : state)
    {
        // One message's worth at a time, as the package writes them.
        for (size_t i = 0; i < values.size(); i += 8192)
        {
            // Starts the batch at the front again, so the writer holds at most 8,192 values. A
            // million values make 123 batches, the last with 576.
            writer->Rewind();
            const size_t end = std::min(values.size(), i + 8192);
            for (size_t j = i; j < end; ++j)
                writer->WritePackedUInt32(values[j]);
        }
        benchmark::DoNotOptimize(writer->GetWrittenCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIntegers);
}

void PackedWritePeer(benchmark::State& state)
{
    const std::vector<uint32_t> values = Values();
    std::vector<uint8_t> out;
    // A batch needs at most 8,192 * 5 = 40,960 bytes, so the vector never reallocates during
    // timing, and clear keeps its capacity.
    out.reserve(65536);
    for (auto _ : state)
    {
        for (size_t i = 0; i < values.size(); i += 8192)
        {
            out.clear();
            const size_t end = std::min(values.size(), i + 8192);
            for (size_t j = i; j < end; ++j)
                PeerWritePacked(out, values[j]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIntegers);
}

void PackedReadProject(benchmark::State& state)
{
    const std::vector<uint32_t> values = Values();
    std::vector<uint8_t> encoded;
    // The peer's writer makes the input for both readers, so they decode the same bytes. This
    // works only while the engine and the peer share one format.
    for (uint32_t v : values)
        PeerWritePacked(encoded, v);
    // The engine's reader takes a script array, so the bytes are copied into one before timing
    // starts.
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(encoded.size()));
    std::memcpy(bytes->Data(), encoded.data(), encoded.size());
    PackedIntReader* reader = PackedIntReader::New(bytes);
    for (auto _ : state)
    {
        // Back to the first byte; the previous iteration has read the array to its end.
        reader->Rewind();
        uint32_t sum = 0;
        // The sum uses every value, so no read can be optimised away. It may wrap, which unsigned
        // arithmetic allows.
        for (int i = 0; i < kIntegers; ++i)
            sum += reader->ReadPackedUInt32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIntegers);
}

void PackedReadPeer(benchmark::State& state)
{
    const std::vector<uint32_t> values = Values();
    std::vector<uint8_t> encoded;
    for (uint32_t v : values)
        PeerWritePacked(encoded, v);
    for (auto _ : state)
    {
        const uint8_t* p = encoded.data();
        uint32_t sum = 0;
        for (int i = 0; i < kIntegers; ++i)
            sum += PeerReadPacked(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIntegers);
}

void TextWriteProject(benchmark::State& state)
{
    const std::u16string sample = SampleText();
    // One string object, made before timing, is written every time, so the case measures encoding
    // and not string creation.
    Tarnix::String* text = Tarnix::String::NewUtf16(sample.data(), kTextLength);
    PackedIntWriter* writer = PackedIntWriter::New();
    for (auto _ : state)
    {
        // Batches of 512 texts. 100,000 texts make 196 batches, and the second condition of the
        // inner loop stops the last one after 160.
        for (int i = 0; i < kTexts; i += 512)
        {
            writer->Rewind();
            for (int j = 0; j < 512 && i + j < kTexts; ++j)
                writer->WriteText(text);
        }
        benchmark::DoNotOptimize(writer->GetWrittenCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTexts);
}

void TextWritePeer(benchmark::State& state)
{
    const std::u16string text = SampleText();
    std::vector<uint8_t> out;
    // Enough for a batch of 512 * 66 = 33,792 bytes without growing.
    out.reserve(65536);
    for (auto _ : state)
    {
        for (int i = 0; i < kTexts; i += 512)
        {
            out.clear();
            for (int j = 0; j < 512 && i + j < kTexts; ++j)
                PeerWriteText(out, text);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTexts);
}

void TextReadProject(benchmark::State& state)
{
    std::vector<uint8_t> encoded;
    const std::u16string sample = SampleText();
    // Only one batch is encoded. The timed loop reads it again and again, rewinding before each
    // batch, to reach 100,000 texts.
    for (int i = 0; i < 512; ++i)
        PeerWriteText(encoded, sample);
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(encoded.size()));
    std::memcpy(bytes->Data(), encoded.data(), encoded.size());
    PackedIntReader* reader = PackedIntReader::New(bytes);
    for (auto _ : state)
    {
        for (int i = 0; i < kTexts; i += 512)
        {
            reader->Rewind();
            for (int j = 0; j < 512 && i + j < kTexts; ++j)
                benchmark::DoNotOptimize(reader->ReadText());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTexts);
    // Runs after the last timed iteration, so what the reads left behind is not carried into the
    // next case.
    Tarnix::Collector::Collect();
}

void TextReadPeer(benchmark::State& state)
{
    std::vector<uint8_t> encoded;
    const std::u16string sample = SampleText();
    for (int i = 0; i < 512; ++i)
        PeerWriteText(encoded, sample);
    for (auto _ : state)
    {
        for (int i = 0; i < kTexts; i += 512)
        {
            const uint8_t* p = encoded.data();
            // Each read builds and frees its own string, so the peer pays for its allocation
            // inside the timing.
            for (int j = 0; j < 512 && i + j < kTexts; ++j)
                benchmark::DoNotOptimize(PeerReadText(p));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTexts);
}
} // namespace

// The writer needs the script runtime up before any benchmark; a benchmark process never shuts
// it down.
int main(int argc, char** argv)
{
    // The address of a local in main is recorded before the runtime starts. The benchmarks, whose
    // locals hold script objects, are called from main later, so their frames lie deeper in the
    // stack.
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartRuntime();
    // Registered by hand, after StartRuntime. Each name has a project and a peer case, and the
    // part before the slash must stay equal for the two to be paired.
    benchmark::RegisterBenchmark("WirePackedWrite/project", &PackedWriteProject)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WirePackedWrite/peer-vector", &PackedWritePeer)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WirePackedRead/project", &PackedReadProject)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WirePackedRead/peer-vector", &PackedReadPeer)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WireTextWrite/project", &TextWriteProject)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WireTextWrite/peer-vector", &TextWritePeer)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WireTextRead/project", &TextReadProject)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WireTextRead/peer-vector", &TextReadPeer)->Unit(benchmark::kMillisecond);
    // Takes the library's own flags out of the argument list; whatever is left is reported as
    // unknown, and the program ends with 1 before running a case.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
