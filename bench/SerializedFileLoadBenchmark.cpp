// Loading one serialized file of 100,000 small text assets and four 8 MiB ones, written by the
// data builder's writer to a real file, beside read(2) of the same bytes into one buffer:
//   SerializedFileRead  the reader alone: open the file, make an object of each entry's class
//                       and read its fields into it (what a loading thread does).
//   SerializedFileLoad  the persistent manager's whole-file load and integration (instance IDs,
//                       the activation queue, registration and awake).
//   SerializedFileLoadReservedIDs  the same load with the file's instance IDs taken from one
//                       reserved block (no remapper entries): the difference to
//                       SerializedFileLoad is what the remapper's two ordered tables cost.
// The page cache holds the file after the first run, so both sides read memory; the ratio is
// the per-object cost of the loading path.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int kSmallObjects = 100000;
    constexpr int kBlobs = 4;
    constexpr size_t kBlobSize = 8 << 20;

    std::string g_Folder;
    std::string g_Path;
    size_t g_FileSize = 0;

    void RemoveFile()
    {
        unlink(g_Path.c_str());
        rmdir(g_Folder.c_str());
    }

    // The engine, the file system, the read manager and the file, once per process.
    const std::string& FilePath()
    {
        if (!g_Path.empty())
            return g_Path;
        StartObjectModel([] {});
        CreateFileSystem();
        CreateAsyncReadManager();
        SetPersistentManager(new PathNamePersistentManager());

        char folder[] = "/tmp/trelm-load-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
        {
            perror("mkdtemp");
            std::exit(1);
        }
        g_Folder = folder;
        g_Path = g_Folder + "/level0";
        std::atexit(&RemoveFile);

        SerializedFileWriter writer(g_Folder.c_str());
        TextAsset* asset = CreateObjectFromCode<TextAsset>();
        char name[32];
        for (int i = 0; i < kSmallObjects; ++i)
        {
            snprintf(name, sizeof(name), "Item%06d", i);
            asset->SetName(name);
            asset->SetScriptText(core::string("a small text asset's text"));
            writer.AddObject(*asset);
        }
        for (int i = 0; i < kBlobs; ++i)
        {
            snprintf(name, sizeof(name), "Blob%d", i);
            asset->SetName(name);
            const std::string blob(kBlobSize, char('a' + i));
            asset->SetScriptText(core::string(blob.data(), blob.size()));
            writer.AddObject(*asset);
        }
        Object::DestroyObject(asset);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        FILE* out = writer.Write(bytes) ? fopen(g_Path.c_str(), "wb") : nullptr;
        if (out == nullptr || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0)
        {
            perror("writing the bench file");
            std::exit(1);
        }
        g_FileSize = bytes.size();
        return g_Path;
    }

    void CountBytes(benchmark::State& state)
    {
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_FileSize));
        state.counters["objects"] = kSmallObjects + kBlobs;
    }

    void DestroyAll(std::vector<Object*>& objects)
    {
        for (Object* object : objects)
            Object::DestroyObject(object);
        objects.clear();
    }
}

// In 1 MiB pieces: one read of the whole file is several times slower on some kernels.
static void BM_ReadWholeFile(benchmark::State& state)
{
    constexpr size_t kPiece = 1 << 20;
    const std::string& path = FilePath();
    // Kept across runs and touched before the first, as the loader's allocator keeps the memory
    // it freed: a first touch of fresh pages costs more than the read itself on this kind of VM.
    static std::vector<char> buffer(g_FileSize, 1);
    for (auto _ : state)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        size_t at = 0;
        while (at < buffer.size())
        {
            const ssize_t got = pread(fd, buffer.data() + at, std::min(kPiece, buffer.size() - at), off_t(at));
            if (got <= 0)
                break;
            at += size_t(got);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    CountBytes(state);
}
BENCHMARK(BM_ReadWholeFile)->Name("SerializedFileRead/peer-read")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadWholeFile)->Name("SerializedFileLoad/peer-read")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadWholeFile)->Name("SerializedFileLoadReservedIDs/peer-read")->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SerializedFileRead(benchmark::State& state)
{
    const std::string& path = FilePath();
    std::vector<Object*> objects;
    objects.reserve(kSmallObjects + kBlobs);
    for (auto _ : state)
    {
        SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        if (file->InitializeRead(path.c_str(), nullptr, PathNamePersistentManager::kSerializedFileBlockSize, false, 0) != SerializedFile::kInitSucceeded)
        {
            state.SkipWithError("the file did not open");
            file->Release();
            break;
        }
        for (const SerializedObjectEntry& entry : file->GetObjects())
        {
            const TypeRecord* type = file->GetTypeOfObjectUnchecked(entry.localIdentifier);
            Object* object = Object::CreateByType(Object::GetTypeStatic(), type, 0, kMemBaseObject, kCreateObjectDefault);
            const TypeTree* tree = nullptr;
            bool withTree = false;
            file->ReadObject(entry.localIdentifier, 1, false, &tree, &withTree, *object);
            objects.push_back(object);
        }
        file->Release();
        state.PauseTiming();
        DestroyAll(objects);
        state.ResumeTiming();
    }
    CountBytes(state);
}
BENCHMARK(BM_SerializedFileRead)->Name("SerializedFileRead/project")->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SerializedFileLoad(benchmark::State& state)
{
    const std::string& path = FilePath();
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    std::vector<Object*> objects;
    objects.reserve(kSmallObjects + kBlobs);
    for (auto _ : state)
    {
        if (manager.LoadFileCompletelyAndIntegrate(path.c_str()))
        {
            state.SkipWithError("the file did not load");
            break;
        }
        state.PauseTiming();
        for (int64_t local = 1; local <= kSmallObjects + kBlobs; ++local)
        {
            if (Object* object = Object::IDToPointer(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), local)))
                objects.push_back(object);
        }
        if (objects.size() != size_t(kSmallObjects + kBlobs))
            state.SkipWithError("objects are missing after the load");
        DestroyAll(objects);
        manager.UnloadStream(path.c_str(), true);
        state.ResumeTiming();
    }
    CountBytes(state);
}
BENCHMARK(BM_SerializedFileLoad)->Name("SerializedFileLoad/project")->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SerializedFileLoadReservedIDs(benchmark::State& state)
{
    const std::string& path = FilePath();
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    std::vector<int32_t> ids(kSmallObjects + kBlobs);
    std::vector<Object*> objects;
    objects.reserve(kSmallObjects + kBlobs);
    for (auto _ : state)
    {
        if (manager.LoadFileCompletely(path.c_str(), nullptr, ids.data(), -1, PathNamePersistentManager::kLoadReserveInstanceIDs,
                PathNamePersistentManager::kLockFlagNone))
        {
            state.SkipWithError("the file did not load");
            break;
        }
        manager.IntegrateAllQueuedObjects();
        state.PauseTiming();
        for (int32_t id : ids)
        {
            if (Object* object = Object::IDToPointer(id))
                objects.push_back(object);
        }
        if (objects.size() != size_t(kSmallObjects + kBlobs))
            state.SkipWithError("objects are missing after the load");
        DestroyAll(objects);
        manager.UnloadStream(path.c_str(), true);
        state.ResumeTiming();
    }
    CountBytes(state);
}
BENCHMARK(BM_SerializedFileLoadReservedIDs)->Name("SerializedFileLoadReservedIDs/project")->Unit(benchmark::kMillisecond)->UseRealTime();
