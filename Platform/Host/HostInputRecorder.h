#pragma once
// A window recording (--record): every delivered event is written with the number of display-link
// ticks run before it, and each tick's start writes the engine clock of that tick. While it
// records, the engine's clock reads the real clock as sampled at the last tick start (0 before
// the first), so a replay feeding the written clock sees the same times. Each tick's lines reach
// the file at its clock line, so a crash or a kill loses at most the tick in progress. Main thread.

#include "Platform/Host/HostInputFile.h"

#include <cstdio>
#include <string>

class HostInputRecorder
{
public:
    // Null with error set when the file cannot be written. The seed line follows the screen's.
    static HostInputRecorder* Open(const char* path, const HostInputScreen& screen, uint32_t seed, std::string& error);
    // Flushes and closes; the engine's clock goes back to the real one.
    ~HostInputRecorder();
    HostInputRecorder(const HostInputRecorder&) = delete;
    HostInputRecorder& operator=(const HostInputRecorder&) = delete;

    // Delivers event, then writes it at the current tick unless the host refused it.
    bool Deliver(HostInputEvent event);
    long ticksDone() const { return m_Ticks; }
    // True once the file could not be written (said once on stderr); the host then ends the run.
    bool failed() const { return m_Failed; }

private:
    HostInputRecorder(std::FILE* file, const char* path) : m_File(file), m_Path(path) {}
    static void BeginTick(void* self);
    static double Reading(void* self);
    void Write(const HostInputEvent& event);

    void Flush();

    std::FILE* m_File;
    std::string m_Path;
    bool m_Failed = false;
    long m_Ticks = 0;
    double m_TickClock = 0.0;
};
