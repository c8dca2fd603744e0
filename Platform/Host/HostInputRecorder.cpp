#include "Platform/Host/HostInputRecorder.h"

#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputDelivery.h"

#include <cerrno>
#include <cstring>

HostInputRecorder* HostInputRecorder::Open(const char* path, const HostInputScreen& screen, uint32_t seed, std::string& error)
{
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
    {
        error = std::string(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    HostInputRecorder* recorder = new HostInputRecorder(file, path);
    std::fprintf(file, "%s\n%s\n", FormatHostInputHeader(screen).c_str(), FormatHostInputSeed(seed).c_str());
    // Until the first tick the engine's clock reads 0, as a replay's does (no line holds it).
    recorder->m_TickClock = 0.0;
    HostClock::UseReplayed(&Reading, recorder);
    CADisplayLink::hostObserveTicks(&BeginTick, recorder);
    return recorder;
}

HostInputRecorder::~HostInputRecorder()
{
    CADisplayLink::hostStopObservingTicks(&BeginTick, this);
    HostClock::UseReal();
    Flush();
    std::fclose(m_File);
}

bool HostInputRecorder::Deliver(HostInputEvent event)
{
    event.tick = m_Ticks;
    // A touch the host refuses is left out: the window host sends another began for a finger
    // whose began was refused, which the reader would refuse as a second one.
    if (!DeliverHostInputEvent(event))
        return false;
    Write(event);
    return true;
}

void HostInputRecorder::BeginTick(void* self)
{
    HostInputRecorder* recorder = static_cast<HostInputRecorder*>(self);
    recorder->m_TickClock = HostClock::RealSecondsSinceStartup();
    HostInputEvent clock;
    clock.kind = HostInputEvent::Kind::kClock;
    clock.tick = recorder->m_Ticks;
    clock.seconds = recorder->m_TickClock;
    recorder->Write(clock);
    recorder->Flush();
    ++recorder->m_Ticks;
}

double HostInputRecorder::Reading(void* self)
{
    return static_cast<HostInputRecorder*>(self)->m_TickClock;
}

void HostInputRecorder::Flush()
{
    if (std::fflush(m_File) == 0 || m_Failed)
        return;
    m_Failed = true;
    std::fprintf(stderr, "record: cannot write '%s' (%s)\n", m_Path.c_str(), std::strerror(errno));
}

void HostInputRecorder::Write(const HostInputEvent& event)
{
    std::fprintf(m_File, "%s\n", FormatHostInputEvent(event).c_str());
}
