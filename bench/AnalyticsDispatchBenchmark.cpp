// Posting small analytics events through the dispatcher service into archived containers (the
// producer's worker groups them and saves each full container), beside writing the same lines
// with one fwrite each into one file: the ratio is the producer's cost over plain appends.
// Each iteration posts 100,000 events and ends when the worker has saved the last container.

#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFolder.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatcherService.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
    constexpr int kEvents = 100000;
    const char* const kEventText = "{\"type\":\"analytics.custom.v1\",\"msg\":{\"name\":\"level\",\"ts\":1700000000000}}";

    std::string MakeScratchFolder()
    {
        char folder[] = "/tmp/AnalyticsDispatchBenchmarkXXXXXX";
        return mkdtemp(folder) != nullptr ? std::string(folder) : std::string();
    }

    void PostThroughTheService(benchmark::State& state)
    {
        CreateFileSystem();
        const std::string folder = MakeScratchFolder();
        SetAnalyticsBaseFolderForTests(folder.c_str());
        for (auto _ : state)
        {
            DispatcherService service;
            service.SetServiceType(1);
            if (!service.Initialize("bench", DispatcherService::kResetFolder) || !service.StartProducer("{\"sessionid\":\"1\"}", 300, 300))
            {
                state.SkipWithError("the service did not start");
                break;
            }
            std::deque<DispatchEventData> events(kEvents);
            for (DispatchEventData& event : events)
            {
                event.typeName = "custom";
                event.text = kEventText;
                service.PostEvent(event);
            }
            service.Shutdown(); // drains the worker: every container saved
        }
        state.SetItemsProcessed(state.iterations() * kEvents);
        SetAnalyticsBaseFolderForTests(nullptr);
        std::filesystem::remove_all(folder);
        ReleaseFileSystem();
    }

    void PlainAppends(benchmark::State& state)
    {
        const std::string folder = MakeScratchFolder();
        const std::string path = folder + "/e";
        const size_t length = std::char_traits<char>::length(kEventText);
        for (auto _ : state)
        {
            FILE* file = std::fopen(path.c_str(), "wb");
            for (int i = 0; i < kEvents; ++i)
            {
                std::fwrite(kEventText, 1, length, file);
                std::fputc('\n', file);
            }
            std::fclose(file);
        }
        state.SetItemsProcessed(state.iterations() * kEvents);
        std::filesystem::remove_all(folder);
    }
}

BENCHMARK(PostThroughTheService)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainAppends)->Unit(benchmark::kMillisecond)->UseRealTime();
