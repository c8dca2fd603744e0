#pragma once
// The process's information, as far as the processors it may run on. Any thread.

class NSProcessInfo
{
public:
    static NSProcessInfo* processInfo();
    // The processors this process may run on now (its affinity), at least 1.
    unsigned long activeProcessorCount() const;

private:
    NSProcessInfo() = default;
};
