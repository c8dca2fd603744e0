#pragma once
// Captured frames written as PNG files on two background threads, so that a headless run encodes
// its frames while it draws the next ones. The files are those WriteCapturePNG writes in place;
// only when they appear differs: Finish waits for them.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CaptureWriter
{
public:
    CaptureWriter();
    // Writes what is queued, then ends the threads.
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    // Queues a frame (RGBA8; bottomUp: the first row is the image's last), waiting while the
    // queue is full. Once a frame could not be written, frames are dropped until Reset.
    void Submit(std::string path, std::vector<unsigned char> pixels, int width, int height, bool bottomUp);
    // Waits until every queued frame is written; false when one could not be (its error printed).
    bool Finish();
    // True once a frame could not be written; does not wait.
    bool Failed() const;
    // Finishes, then forgets a failure.
    void Reset();

private:
    struct Frame
    {
        std::string path;
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        bool bottomUp = false;
    };

    void Work();

    static constexpr size_t kMaxQueued = 4;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Frame> m_Queue;
    int m_Writing = 0;
    bool m_Failed = false;
    bool m_Stopping = false;
    std::vector<std::thread> m_Threads;
};
