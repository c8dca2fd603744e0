/*
 * Hands frames from submitting threads to two workers through a bounded queue. One mutex guards
 * the queue, the count of frames being written and the flags; one condition variable serves every
 * wait, so a notification wakes all waiters and each tests its own condition again. Frames start
 * in queue order but may finish out of it.
 */
#include "Platform/EAGL/EAGLCaptureWriter.h"

#include "Platform/EAGL/EAGLCapture.h"

CaptureWriter::CaptureWriter()
{
    for (int i = 0; i < 2; ++i)
        m_Threads.emplace_back([this] { Work(); });
}

CaptureWriter::~CaptureWriter()
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // An empty queue is not enough: a popped frame counts in m_Writing until its write has
        // ended.
        m_Changed.wait(lock, [this] { return m_Queue.empty() && m_Writing == 0; });
        m_Stopping = true;
    }
    m_Changed.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void CaptureWriter::Submit(std::string path, std::vector<unsigned char> pixels, int width, int height, bool bottomUp)
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // A failure also ends the wait; up to four frames queue while two more are being written.
        m_Changed.wait(lock, [this] { return m_Queue.size() < kMaxQueued || m_Failed; });
        if (m_Failed)
            return;
        m_Queue.push_back(Frame{ std::move(path), std::move(pixels), width, height, bottomUp });
    }
    m_Changed.notify_all();
}

bool CaptureWriter::Finish()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Queue.empty() && m_Writing == 0; });
    return !m_Failed;
}

bool CaptureWriter::Failed() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Failed;
}

void CaptureWriter::Reset()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Queue.empty() && m_Writing == 0; });
    m_Failed = false;
}

void CaptureWriter::Work()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (true)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
        if (m_Queue.empty())
            return;
        Frame frame = std::move(m_Queue.front());
        m_Queue.pop_front();
        ++m_Writing;
        const bool dropped = m_Failed;
        // Encoding runs without the mutex, so the other worker and Submit can go on meanwhile.
        lock.unlock();
        m_Changed.notify_all(); // room in the queue
        const bool written = dropped || WriteCapturePNG(frame.path.c_str(), frame.pixels.data(), frame.width, frame.height, frame.bottomUp);
        lock.lock();
        --m_Writing;
        if (!written)
        {
            m_Failed = true;
            // Frames still queued are discarded, so waits for an empty queue end once the other
            // worker is done with its frame.
            m_Queue.clear();
        }
        m_Changed.notify_all();
    }
}
