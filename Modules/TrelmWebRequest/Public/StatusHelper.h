#pragma once
// A transmission's response record: its status (0 until one arrives) and response headers. The
// transport writes it from its callbacks; the request's steps read it after the completion
// report. The status may also be read while a callback still writes it (an abort's report races
// the platform's calls, a script asks for the code while sending).
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"

#include <atomic>
#include <cstdint>

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatus() const { return m_Status.load(); }
    virtual void SetStatus(int64_t status) { m_Status.store(status); }
    // Above 399.
    virtual bool IsError() const;
    // Not a redirect, nor 100 or 101.
    virtual bool IsFinal() const;
    // 300 to 308 but 304 and 306.
    virtual bool IsRedirect() const;

    HeaderHelper& GetHeaders() { return m_Headers; }
    const HeaderHelper& GetHeaders() const { return m_Headers; }

private:
    std::atomic<int64_t> m_Status{0};
    HeaderHelper m_Headers;
};
