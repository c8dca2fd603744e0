#pragma once
// The process's live web requests: registered at creation once the engine is initialised, and
// aborted at engine shutdown while still sending. Any thread.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

class TrelmWebRequest;

class TrelmWebRequestManager
{
public:
    // Before Initialize (or after Shutdown) the request is not tracked, with an error logged;
    // it still works.
    void CreateRequest(TrelmWebRequest* request);
    void RemoveRequest(TrelmWebRequest* request);
    // The engine finished its initialisation. Main thread.
    void Initialize() { m_Initialized = true; }
    // Aborts every request still sending; the requests then complete by themselves. Main thread.
    void Shutdown();
    bool IsInitialized() const { return m_Initialized.load(); }
    size_t GetRequestCount() const;

private:
    mutable std::mutex m_Lock;
    std::vector<TrelmWebRequest*> m_Requests;
    std::atomic<bool> m_Initialized{false};
};

TrelmWebRequestManager& GetTrelmWebRequestManager();
