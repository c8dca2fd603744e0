#pragma once
// The frame-pacing semaphore: as many frames may be in flight as the device allows. Each
// submission takes one count, the GPU's completion of that frame gives it back. Changing the
// allowance adjusts the count (raising gives the difference, lowering takes it, waiting for
// frames to complete), so the bound always equals the allowance. Shared with the completion
// handlers, which may run after the device is gone. Submissions and changes on the device
// thread; Complete on the GPU's thread.

#include "Runtime/Threads/Semaphore.h"

class MetalFramePacing
{
public:
    explicit MetalFramePacing(int allowed);

    int Allowed() const { return m_Allowed; }
    void SetAllowed(int allowed);
    // Blocks while the allowance is used up.
    void BeginFrame() { m_Semaphore.WaitForSignal(); }
    void CompleteFrame() { m_Semaphore.Signal(); }
    // Waits until every frame in flight completed, then gives the counts back.
    void WaitForAllFrames();

private:
    Semaphore m_Semaphore;
    int m_Allowed;
};
