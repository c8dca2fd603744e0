/*
 * Listens to a configuration store and passes what it reports to plain function pointers, two of
 * them through main-thread jobs and one directly. Attach registers static callbacks with this
 * object as their context, and Detach removes the same ones. Between the two the notifier holds a
 * reference on the store and must stay at its address. A queued job owns its notice and never
 * touches the notifier, so it may run after the notifier is gone.
 */
#include "Modules/TrelmAnalytics/CoreStats/RemoteSettingsNotifier.h"

#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <mutex>

struct RemoteSettingsNotifier::Notice
{
    RemoteSettingsCalls calls;
    bool responded;
    bool changed;
    int32_t responseCode;
};

RemoteSettingsNotifier::RemoteSettingsNotifier(const char* section, const RemoteSettingsCalls& calls, bool skipRequests)
    : m_SectionName(section, kMemCloudService)
    , m_Calls(calls)
    , m_SkipRequests(skipRequests)
{
}

RemoteSettingsNotifier::~RemoteSettingsNotifier()
{
    Detach();
}

void RemoteSettingsNotifier::Attach(AnalyticsConfigStore* store)
{
    // A second store is ignored while one is attached; changing stores takes a Detach first.
    if (store == nullptr || m_Store != nullptr)
        return;
    m_Store = store;
    store->AddRef();
    store->GetSectionCallbacks(m_SectionName.c_str()).Register(&OnSectionChanged, this);
    if (!m_SkipRequests)
    {
        store->GetBeforeRequestCallbacks().Register(&OnRequest, this);
        store->GetReadyCallbacks().Register(&OnReady, this);
    }
    // Refresh locks this mutex again on the same thread, so the code relies on one that its holder
    // may lock twice.
    std::lock_guard hold(store->GetMutex());
    Refresh();
}

void RemoteSettingsNotifier::Detach()
{
    AnalyticsConfigStore* store = m_Store;
    if (store == nullptr)
        return;
    // Must mirror Attach: same functions, same context, same test of m_SkipRequests, which does
    // not change after construction.
    store->GetSectionCallbacks(m_SectionName.c_str()).Unregister(&OnSectionChanged, this);
    if (!m_SkipRequests)
    {
        store->GetBeforeRequestCallbacks().Unregister(&OnRequest, this);
        store->GetReadyCallbacks().Unregister(&OnReady, this);
    }
    m_Section = nullptr;
    m_Store = nullptr;
    // Last, through the local copy: this may be the final reference, and m_Section pointed into
    // what the store holds.
    store->Release();
}

void RemoteSettingsNotifier::Refresh()
{
    if (m_Store == nullptr)
        return;
    std::lock_guard hold(m_Store->GetMutex());
    // Taken anew on each section change. When the section is gone this becomes null and no update
    // is queued.
    m_Section = m_Store->FindObject(m_SectionName.c_str());
    m_StoreResponded = m_Store->GetResponded();
    // The false and 0 are fillers: UpdatedJob passes on only the responded flag.
    if (m_Section != nullptr)
        Queue(&UpdatedJob, m_StoreResponded, false, 0);
}

void RemoteSettingsNotifier::Queue(void (*job)(void* notice), bool responded, bool changed, int32_t responseCode)
{
    // Without a queue the notice is dropped before anything is allocated.
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
        return;
    Notice* notice = TRELM_NEW(Notice, kMemCloudService)(Notice{m_Calls, responded, changed, responseCode});
    queue->ScheduleMainThreadJob(job, notice);
}

void RemoteSettingsNotifier::OnSectionChanged(const void* notifier, const core::string&, JSONRead&, bool, bool)
{
    const_cast<RemoteSettingsNotifier*>(static_cast<const RemoteSettingsNotifier*>(notifier))->Refresh();
}

void RemoteSettingsNotifier::OnRequest(const void* notifier)
{
    const RemoteSettingsNotifier& self = *static_cast<const RemoteSettingsNotifier*>(notifier);
    // Called directly, since a queued job might run only after the request had gone out.
    if (self.m_Calls.beforeFetch != nullptr)
        self.m_Calls.beforeFetch();
}

void RemoteSettingsNotifier::OnReady(const void* notifier, bool responded, bool changed, int32_t responseCode)
{
    const_cast<RemoteSettingsNotifier*>(static_cast<const RemoteSettingsNotifier*>(notifier))->Queue(&CompletedJob, responded, changed, responseCode);
}

void RemoteSettingsNotifier::UpdatedJob(void* data)
{
    Notice* notice = static_cast<Notice*>(data);
    if (notice->calls.updated != nullptr)
        notice->calls.updated(notice->responded);
    // Freed also when no function is set, because the job is the notice's only owner. The label
    // matches the one in Queue.
    TRELM_DELETE(notice, kMemCloudService);
}

void RemoteSettingsNotifier::CompletedJob(void* data)
{
    Notice* notice = static_cast<Notice*>(data);
    if (notice->calls.updateCompleted != nullptr)
        notice->calls.updateCompleted(notice->responded, notice->changed, notice->responseCode);
    TRELM_DELETE(notice, kMemCloudService);
}
