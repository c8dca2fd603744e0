/*
 * Sets up one folder per project and service type, connects the producer that archives events to
 * the dispatcher that uploads them, and tears both down again. Notices travel from the producer to
 * the dispatcher, then to the service and last to the outside listener. One atomic flag gates most
 * of the work: Initialize sets it last and Shutdown clears it first, so queued reads and late
 * download ends can tell that the service has ended. The configuration download has its own lock,
 * because its end arrives on another thread. File reads and writes go straight to the folder,
 * either on the caller's thread or through the scheduler.
 */
#include "Modules/TrelmAnalytics/Dispatcher/DispatcherService.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFolder.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebFileDownloader.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <cstring>
#include <string_view>

#define TRELM_LOG_SOURCE "Modules/TrelmAnalytics/Dispatcher/DispatcherService"

namespace
{
    constexpr size_t kReadBufferSize = 2048;
    // Indexed by the service type. The names become folder names on disk, so renaming or
    // reordering them makes a type look in another folder and leaves its archived events behind.
    const char* const kTypeNames[] = {"UnknownType", "Analytics", "Editor"};

    uint64_t ServiceNowMs()
    {
        // Seconds become milliseconds with the fraction cut off: 59.5 gives 59500.
        return uint64_t(GetAnalyticsTimeSinceStartup() * 1000.0);
    }

    // Deletes the tree only when it lies below base: a path built from an empty or foreign base
    // is never emptied.
    void DeleteBelow(const core::string& base, const core::string& path)
    {
        // The slash check keeps a sibling with the same prefix out: with base "/data", the path
        // "/data/Trelm" passes while "/database/x" fails, as its next character is 'b'.
        const std::string_view root(base.c_str(), base.size()), tree(path.c_str(), path.size());
        if (!root.empty() && tree.size() > root.size() + 1 && tree.substr(0, root.size()) == root && tree[root.size()] == '/')
            DeleteFileOrDirectory(path.c_str(), true);
    }
}

// What one queued read needs. The name is a copy, so the caller's string may go at once. The
// service is a bare pointer, which holds because Shutdown ends the scheduler before the service is
// gone.
struct DispatcherService::ReadJob
{
    core::string name;
    DispatcherService* service;
    std::atomic<int32_t> refCount{1};
};

// The type name starts as entry 0, matching m_TypeIndex, so without a SetServiceType call the
// folder ends in "UnknownType".
DispatcherService::DispatcherService()
    : m_ProjectId(kMemCloudService)
    , m_TypeName(kTypeNames[0], kMemCloudService)
    , m_Folder(kMemCloudService)
    , m_ArchiveFolder(kMemCloudService)
    , m_ConfigETag(kMemCloudService)
{
}

// After an explicit Shutdown, or without any Initialize, this call returns false and does nothing.
DispatcherService::~DispatcherService()
{
    Shutdown();
}

// An index outside 0 to 2 falls back to 0. The name is read when Initialize builds the folder
// path, so a later change does not move a running service.
void DispatcherService::SetServiceType(int32_t index)
{
    const int32_t valid = index >= 0 && index <= 2 ? index : 0;
    m_TypeIndex = valid;
    m_TypeName.assign(kTypeNames[valid]);
}

bool DispatcherService::Initialize(const char* projectId, uint32_t resetFlags)
{
    if (IsInitialized())
        return false;
    // Checked before any member changes, so a refused start leaves the service as it was.
    const core::string base = GetAnalyticsBaseFolder();
    if (base.empty())
    {
        TRELM_ERROR("Analytics: no persistent data or cache folder to keep the analytics data in; analytics stays off.");
        return false;
    }
    m_ProjectId.assign(projectId);
    // With base "/data", project "proj" and type 1 this gives "/data/Trelm/proj/Analytics".
    m_Folder = Format("%s%c%s%c%s%c%s", base.c_str(), '/', "Trelm", '/', m_ProjectId.c_str(), '/', m_TypeName.c_str());
    // The archive lies inside this folder, so this flag empties it too. Both deletions come before
    // the directory is created and before any job could be using the files.
    if ((resetFlags & kResetFolder) != 0)
        DeleteBelow(base, m_Folder);
    m_ArchiveFolder = m_Folder;
    m_ArchiveFolder.append("/ArchivedEvents");
    if ((resetFlags & kResetArchive) != 0)
        DeleteBelow(base, m_ArchiveFolder);
    if (!IsDirectoryCreated(m_ArchiveFolder.c_str()))
        CreateDirectoryRecursive(m_ArchiveFolder.c_str());
    // The scheduler comes first because the producer and the dispatcher are both handed its
    // address.
    m_Scheduler.Start();
    m_ReadBuffer = static_cast<char*>(TRELM_MALLOC_ALIGNED(kMemCloudService, kReadBufferSize, 16));
    m_Producer.Initialize(m_ArchiveFolder.c_str(), &m_Scheduler);
    m_Dispatcher.Initialize(m_ArchiveFolder.c_str(), m_ReadBuffer, kReadBufferSize, &m_Scheduler);
    m_Dispatcher.SetListener(this);
    m_Producer.SetListener(&m_Dispatcher);
    // Set last, with release order: a thread that sees true through IsInitialized also sees the
    // folder, buffer and listeners set above.
    m_Initialized.store(true, std::memory_order_release);
    return true;
}

bool DispatcherService::Shutdown()
{
    // The exchange lets just one caller do the teardown, and turns the flag off before anything is
    // dismantled.
    if (!m_Initialized.exchange(false))
        return false;
    m_Producer.Shutdown();
    m_Dispatcher.Shutdown();
    m_Scheduler.Shutdown();
    // The dispatcher was given this buffer, so it is freed after the scheduler has ended and no
    // job can still be reading into it.
    TRELM_FREE(kMemCloudService, m_ReadBuffer);
    m_ReadBuffer = nullptr;
    DestroyConfigDownloader();
    return true;
}

bool DispatcherService::StartProducer(const char* sessionHeader, int32_t eventsPerContainer, int32_t containerTimeoutSeconds)
{
    return IsInitialized() && m_Producer.Start(sessionHeader, eventsPerContainer, containerTimeoutSeconds);
}

bool DispatcherService::FlushProducer()
{
    return IsInitialized() && m_Producer.GetState() != DataProducer::kUninitialized && m_Producer.ScheduleFlush();
}

bool DispatcherService::StartDispatcher(const DispatchConfig& config, const DispatcherHeaderList& headers)
{
    if (!IsInitialized())
        return false;
    // The dispatcher is started from the member, so the caller's object need not outlive this
    // call.
    m_DispatchConfig = config;
    return m_Dispatcher.Start(m_DispatchConfig, headers);
}

void DispatcherService::Update()
{
    if (!IsInitialized())
        return;
    m_Producer.CheckTimer();
    m_Dispatcher.CheckRetryTimer();
}

// The name is appended as given, so "sub/values" lands in a subfolder.
core::string DispatcherService::PathOf(const char* name) const
{
    core::string path(m_Folder);
    path.append("/");
    path.append(name);
    return path;
}

void DispatcherService::DestroyConfigDownloader()
{
    WebFileDownloader* downloader;
    {
        // The pointer is taken out under the lock but the abort runs outside it, so a completion
        // thread waiting for the lock can go on. It then finds null in OnDownloadFinished and
        // returns.
        std::lock_guard hold(m_ConfigLock);
        downloader = m_ConfigDownloader;
        m_ConfigDownloader = nullptr;
    }
    if (downloader == nullptr)
        return;
    downloader->GetClient().Abort();
    TRELM_DELETE(downloader, kMemCloudService);
}

bool DispatcherService::DownloadConfig(const char* fileName, const char* url, const DispatcherHeaderList& headers, const char* body)
{
    if (!IsInitialized())
        return false;
    // The previous download is dropped before the new one is tried, so it is gone even when Start
    // fails below.
    DestroyConfigDownloader();
    WebFileDownloader* downloader = TRELM_NEW(WebFileDownloader, kMemCloudService)(this);
    if (!downloader->Start(m_Folder.c_str(), fileName, url))
    {
        TRELM_DELETE(downloader, kMemCloudService);
        return false;
    }
    for (const auto& [name, value] : headers)
        downloader->GetClient().SetRequestHeader(name.c_str(), value.c_str());
    // A null body is replaced here, so SetRequestBody is not handed null.
    downloader->SetRequestBody(body != nullptr ? body : "");
    {
        // Published before Send, because the end may be reported on another thread before Send
        // returns, and OnDownloadFinished ignores a downloader that is not the current one. The
        // old ETag is cleared so that a reply without one does not report its predecessor's.
        std::lock_guard hold(m_ConfigLock);
        m_ConfigDownloader = downloader;
        m_ConfigETag.assign("", 0);
        m_ConfigStartMs = ServiceNowMs();
    }
    if (downloader->Send())
    {
        // Nothing went out: no end will be reported.
        DestroyConfigDownloader();
        return false;
    }
    return true;
}

void DispatcherService::OnDownloadFinished(RestDownloader& downloader)
{
    // Held through the listener's call as well, so another thread cannot take and delete this
    // downloader while its file name and headers are in use.
    std::lock_guard hold(m_ConfigLock);
    if (!IsInitialized() || m_ConfigDownloader == nullptr || &downloader != m_ConfigDownloader)
        return;
    WebFileDownloader& download = *m_ConfigDownloader;
    const uint64_t now = ServiceNowMs();
    // Time and code are atomics because WriteStats reads them without the lock. A clock that has
    // not advanced gives 0 rather than wrapping below zero.
    m_ConfigTimeMs.store(now > m_ConfigStartMs ? now - m_ConfigStartMs : 0, std::memory_order_release);
    const uint32_t code = download.GetClient().GetResponseCode();
    m_ConfigResponse.store(code, std::memory_order_release);
    // Unchanged means that the reply's ETag equals the If-None-Match value sent. A reply without
    // an ETag, or a request without that header, counts as changed.
    bool changed = true;
    if (const core::string* etag = download.GetClient().GetResponseHeader("ETag"))
    {
        m_ConfigETag = *etag;
        const core::string* sent = download.GetClient().GetRequestHeader("If-None-Match");
        if (sent != nullptr && *sent == *etag)
            changed = false;
    }
    if (m_Listener != nullptr)
        m_Listener->OnConfigDownloaded(download.GetFileName(), m_ConfigETag, changed, code);
}

bool DispatcherService::WriteFile(const char* name, const core::string& text)
{
    if (!IsInitialized())
        return false;
    const core::string path = PathOf(name);
    RestFileDownloader file;
    if (!file.Open(path.c_str()))
        return false;
    if (text.empty())
    {
        // No bytes reach the downloader: the old content goes by a truncating open.
        FileAccessor accessor;
        const bool opened = accessor.Open(path.c_str(), kFileOpenWrite);
        // Close stands first so that it runs even when the open failed.
        return accessor.Close() && opened;
    }
    const uint64_t written = file.Write(text.c_str(), text.size());
    // No server answered here, so the status of a successful download is set by hand before the
    // file is completed.
    file.SetStatusCode(200);
    file.OnComplete();
    return written == text.size() && file.Replaced();
}

bool DispatcherService::ReadFile(const char* name, core::string& text)
{
    if (!IsInitialized())
        return false;
    const core::string path = PathOf(name);
    File file;
    if (!file.Open(path.c_str(), kFileOpenRead, 0))
        return false;
    const uint64_t length = file.GetFileLength();
    bool read = false;
    if (length != 0)
    {
        // Read into a local string first, so a short read leaves the caller's text untouched.
        core::string content(kMemCloudService);
        content.resize(size_t(length));
        read = file.Read(content.data(), length) == length;
        if (read)
            text = content;
    }
    file.Close();
    return read;
}

bool DispatcherService::ReadFileAsync(const char* name)
{
    if (!IsInitialized())
        return false;
    ReadJob* job = TRELM_NEW(ReadJob, kMemCloudService)();
    job->name.assign(name);
    job->service = this;
    // Once scheduled, the job belongs to the worker, which may already have deleted it by the time
    // this returns. A refused job is deleted here.
    if (!m_Scheduler.Schedule(&ReadFileJob, job))
    {
        TRELM_DELETE(job, kMemCloudService);
        return false;
    }
    return true;
}

void DispatcherService::ReadFileJob(void* data)
{
    ReadJob* job = static_cast<ReadJob*>(data);
    DispatcherService& service = *job->service;
    // A read still queued when Shutdown begins is dropped without a notice; the job itself is
    // freed below either way.
    if (service.IsInitialized())
    {
        core::string text(kMemCloudService);
        const bool read = service.ReadFile(job->name.c_str(), text);
        if (service.m_Listener != nullptr)
            service.m_Listener->OnFileRead(job->name, text, read);
    }
    if (job->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(job, kMemCloudService);
}

// Does not ask whether the service is initialised, so the figures can still be written after
// Shutdown. The dispatcher's own fields follow these in the same object.
void DispatcherService::WriteStats(JSONWrite& writer)
{
    int32_t response = int32_t(m_ConfigResponse.load(std::memory_order_acquire));
    writer.Transfer(response, "config_response");
    uint64_t configTime = m_ConfigTimeMs.load(std::memory_order_acquire);
    writer.Transfer(configTime, "config_time_in_ms");
    uint64_t archived = m_Producer.GetArchivedRecentContainers();
    writer.Transfer(archived, "archived_recent_containers");
    uint64_t queued = m_Producer.GetQueuedEvents();
    writer.Transfer(queued, "queued_events");
    writer.BeginNode("queued_event_names");
    for (const auto& [name, count] : m_Producer.GetQueuedEventNames())
    {
        uint64_t value = count;
        writer.Transfer(value, name.c_str());
    }
    writer.EndNode();
    m_Dispatcher.WriteStats(writer);
}

bool DispatcherService::OnDispatcherStopped()
{
    // Without a listener the answer is false: nothing more was posted to send.
    return m_Listener != nullptr && m_Listener->OnDispatcherStopped();
}

void DispatcherService::OnRequestSending(const core::string& body, const core::string& url, uint32_t sendCount)
{
    if (m_Listener != nullptr)
        m_Listener->OnRequestSending(body, url, sendCount);
}

void DispatcherService::OnResponseReceived(const core::string& body, const core::string& url, uint32_t sendCount, uint32_t code)
{
    if (m_Listener != nullptr)
        m_Listener->OnResponseReceived(body, url, sendCount, code);
}

void DispatcherService::OnContainerReady(const core::string& sessionHeader, const std::vector<core::string>& events, const dynamic_array<uint32_t>& flags)
{
    if (m_Listener != nullptr)
        m_Listener->OnContainerReady(sessionHeader, events, flags);
}
