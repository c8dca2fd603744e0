/*
 * Holds the faked conditions and the call log in one process-wide state that tests write and the
 * kit asks. Each function that touches this state takes its single mutex for the whole call and
 * hands out copies or plain values, so no reference into it escapes the lock. Device-list changes
 * travel by version number: setting drivers raises it, and each system compares it with the
 * version it last saw. The count of idle loader waits stands apart as an atomic.
 */
#include "Platform/AudioKit/AudioKitTestHooks.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace AudioKit::TestHooks
{
namespace
{
// lock guards all the other fields, so none of them may be read or written without holding it.
struct HookState
{
    std::mutex lock;
    bool logging = false;
    std::vector<std::string> log;
    int refusedRate = 0;
    std::vector<int32_t> failingOutputs;
    bool devicesHidden = false;
    std::vector<TestDriver> drivers;
    // Only ever raised, even by Reset, so an old version number is not used again for a newer
    // list.
    uint32_t driverListVersion = 0;
    // The device-list version each system has reported.
    std::vector<std::pair<const void*, uint32_t>> seen;
};

// Built on first use, which C++ makes safe between threads, so a hook may be called before this
// file's other statics are set up.
HookState& State()
{
    static HookState state;
    return state;
}

// Relaxed order is enough because the number is only a count and no other data is published
// through it.
std::atomic<uint64_t> s_LoaderIdleWaits{0};
} // namespace

uint64_t LoaderIdleWaits()
{
    return s_LoaderIdleWaits.load(std::memory_order_relaxed);
}

void CountLoaderIdleWait()
{
    s_LoaderIdleWaits.fetch_add(1, std::memory_order_relaxed);
}

// Forgetting the seen systems makes each one count as new, so emptying the driver list here is not
// reported as a device change. The driver list version and the idle wait count are kept, so a test
// has to compare the wait count with an earlier reading.
void Reset()
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    s.logging = false;
    s.log.clear();
    s.refusedRate = 0;
    s.failingOutputs.clear();
    s.devicesHidden = false;
    s.drivers.clear();
    s.seen.clear();
}

void SetCallLogging(bool on)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    s.logging = on;
}

// The swap happens under the lock, so a line logged at the same moment lands either in this result
// or in the next one, never in both.
std::vector<std::string> TakeCallLog()
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    std::vector<std::string> taken;
    taken.swap(s.log);
    return taken;
}

void RefuseSampleRate(int rate)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    s.refusedRate = rate;
}

// The type is removed first and then added if wanted, so it is listed at most once and a single
// call with false clears it however often it was set.
void FailOutputInit(int32_t outputType, bool fail)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    auto& types = s.failingOutputs;
    types.erase(std::remove(types.begin(), types.end(), outputType), types.end());
    if (fail)
        types.push_back(outputType);
}

void SetMemoryDrivers(const std::vector<TestDriver>& drivers)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    s.drivers = drivers;
    // Raised even when the new list equals the old one: setting the drivers is itself the change
    // that gets reported.
    ++s.driverListVersion;
}

void LogCall(const char* format, ...)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    // Leaves before any formatting, so a call costs only the lock while logging is off.
    if (!s.logging)
        return;
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    // Cuts a line at 255 characters and always ends it, so a long argument cannot run past the
    // buffer.
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    s.log.emplace_back(line);
}

bool IsSampleRateRefused(int rate)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    return s.refusedRate != 0 && rate == s.refusedRate;
}

void HideOutputDevices(bool hide)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    s.devicesHidden = hide;
}

bool OutputDevicesHidden()
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    return s.devicesHidden;
}

bool IsOutputInitFailing(int32_t outputType)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    return std::find(s.failingOutputs.begin(), s.failingOutputs.end(), outputType) != s.failingOutputs.end();
}

bool DriverFailsToStart(int32_t outputType, int driver)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    // The sign is tested before the cast, since -1 as size_t would be a huge index. An index
    // outside the list, or any other output, counts as a driver that starts.
    return outputType == OutputMemory && driver >= 0 && size_t(driver) < s.drivers.size() && s.drivers[size_t(driver)].failsToStart;
}

bool MemoryDriverCount(int* count)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    if (s.drivers.empty())
        return false;
    *count = int(s.drivers.size());
    return true;
}

// On false the outputs are left untouched, and false covers both an empty list and a bad index.
bool MemoryDriverInfo(int index, char* name, int nameLength, int* rate, int32_t* speakerMode)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    if (s.drivers.empty())
        return false;
    if (index < 0 || size_t(index) >= s.drivers.size())
        return false;
    const TestDriver& driver = s.drivers[size_t(index)];
    // A name longer than the buffer is cut to nameLength - 1 characters and still ended with a
    // zero.
    std::snprintf(name, size_t(nameLength), "%s", driver.name.c_str());
    *rate = driver.rate;
    *speakerMode = driver.speakerMode;
    return true;
}

// A system first asking at version 3 gets false. After one or more SetMemoryDrivers calls its next
// question gets true, and the one after that false, because the entry is brought up to date as it
// is read. Each system has its own entry, so one asking does not use up the change for another.
bool TakeDeviceListChange(const void* system)
{
    HookState& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    for (auto& entry : s.seen)
        if (entry.first == system)
        {
            const bool changed = entry.second != s.driverListVersion;
            entry.second = s.driverListVersion;
            return changed;
        }
    // A system seen first takes the list as it is.
    s.seen.emplace_back(system, s.driverListVersion);
    return false;
}
} // namespace AudioKit::TestHooks
