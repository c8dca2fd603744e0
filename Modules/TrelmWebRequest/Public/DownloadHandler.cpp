/*
 * Keeps the state that response-body handlers share: start time, abort flag, content type and
 * announced length. OnStart sets the time from which the remaining seconds are estimated, and
 * OnHeadersReceived fills in type and length. Derived handlers supply the storage that CopyData
 * reads.
 */
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"

#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/TickClock.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
double Now()
{
    return TicksToSeconds(GetTimeSinceStartupTicks());
}
} // namespace

DownloadHandler::DownloadHandler()
    : m_ContentType(kMemWebRequest)
{
}

// A pure virtual destructor still needs a body, since every derived destructor calls it.
DownloadHandler::~DownloadHandler() {}

TrelmWebRequestError DownloadHandler::OnStart()
{
    m_StartTime = Now();
    return kWebErrorOK;
}

void DownloadHandler::OnAbort()
{
    m_Aborted.store(1, std::memory_order_release);
}

// For example " +12x" gives 12 and "-5" gives 0.
uint64_t DownloadHandler::ParseContentLength(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        uint64_t digit = uint64_t(text[i] - '0');
        // A length past 64 bits is no length a body can have: it stays at the largest.
        value = value > (std::numeric_limits<uint64_t>::max() - digit) / 10 ? std::numeric_limits<uint64_t>::max() : value * 10 + digit;
    }
    return negative ? 0 : value;
}

void DownloadHandler::OnHeadersReceived(const HeaderHelper& headers)
{
    if (const core::string* type = headers.Find("Content-Type"))
        m_ContentType.assign(type->c_str(), type->size());
    if (const core::string* length = headers.Find("Content-Length"))
    {
        // Stored before the release flag, so a thread that sees the flag set also sees the length.
        m_ContentLength = ParseContentLength(length->c_str(), length->size());
        m_LengthKnown.store(1, std::memory_order_release);
    }
}

double DownloadHandler::GetSecondsRemaining() const
{
    double received = double(int32_t(m_ReceivedBytes));
    double total = double(int32_t(GetDataSize()));
    double elapsed = std::max(Now() - m_StartTime, 0.1);
    return std::max(total - received, 0.0) / (received / elapsed);
}

uint64_t DownloadHandler::CopyData(uint8_t* destination, uint64_t capacity) const
{
    const uint64_t count = std::min(capacity, GetDataSize());
    // Skipping an empty copy keeps null pointers away from memcpy.
    if (count != 0)
        std::memcpy(destination, GetData(), size_t(count));
    return count;
}
