#pragma once
// A session's configuration: how long a task may go without a byte before it fails with
// NSURLErrorTimedOut. The session keeps a copy. Any thread, one at a time per object.
#include "Platform/Foundation/NSObject.h"

class NSURLSessionConfiguration : public NSObject
{
public:
    // A new configuration (the caller releases it): 60 seconds of silence, as the system's default.
    static NSURLSessionConfiguration* defaultSessionConfiguration();
    NSURLSessionConfiguration* copy() const;

    // Seconds; a value not above 0 is taken as the default.
    double timeoutIntervalForRequest() const { return m_RequestTimeout; }
    void setTimeoutIntervalForRequest(double seconds) { m_RequestTimeout = seconds > 0 ? seconds : kDefaultRequestTimeout; }

    static constexpr double kDefaultRequestTimeout = 60.0;

private:
    NSURLSessionConfiguration() = default;
    double m_RequestTimeout = kDefaultRequestTimeout;
};
