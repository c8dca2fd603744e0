/*
 * Streams a response body into a part file beside the target and swaps it in at the end. Open
 * prepares the target, the first Write creates the part file, and OnComplete or OnAbort settles
 * its fate through FinishFile before the base class tells the listener. Open must succeed before
 * Write takes any bytes.
 */
#include "Modules/TrelmAnalytics/Dispatcher/RestFileDownloader.h"

#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFileFlags.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <string_view>

RestFileDownloader::RestFileDownloader(IRestDownloaderListener* listener)
    : RestDownloader(listener)
    , m_Path(kMemCloudService)
{
}

RestFileDownloader::~RestFileDownloader()
{
    FinishFile(false);
}

core::string RestFileDownloader::PartPath() const
{
    core::string part(m_Path);
    part.append(".part");
    return part;
}

bool RestFileDownloader::Open(const char* path)
{
    // Must run before m_Path changes: PartPath is built from m_Path, so a leftover part file could
    // no longer be found.
    if (m_Started)
        FinishFile(false);
    m_Started = false;
    m_OpenFailed = false;
    m_Replaced = false;
    m_WrittenBytes = 0;
    m_ExpectedLength = 0;
    m_Path.assign(path);
    const core::string folder = DeleteLastPathNameComponent(std::string_view(m_Path.c_str(), m_Path.size()));
    if (!folder.empty() && !CreateDirectoryRecursive(folder.c_str()))
        return false;
    if (!CreateFile(m_Path.c_str()))
        return false;
    m_Started = true;
    return true;
}

uint64_t RestFileDownloader::Write(const void* bytes, uint64_t length)
{
    if (m_OpenFailed || !m_Started)
        return 0;
    // Opened on the first Write rather than in Open, so a response without a body never creates a
    // part file to move over the target.
    if (!m_Opened)
    {
        const core::string part = PartPath();
        m_Opened = m_File.Open(part.c_str(), kFileOpenWrite);
        if (!m_Opened)
        {
            m_File.Close();
            m_OpenFailed = true;
            return 0;
        }
        SetFileFlags(part.c_str(), kAnalyticsBackupExclusionFlags, kAnalyticsBackupExclusionFlags);
    }
    uint64_t written = 0;
    m_File.Write(length, bytes, &written);
    m_WrittenBytes += written;
    return written;
}

void RestFileDownloader::FinishFile(bool keep)
{
    if (!m_Opened)
        return;
    // Cleared first, so a later call, such as the destructor's after OnComplete, returns early and
    // deletes nothing.
    m_Opened = false;
    const bool closed = m_File.Close();
    FileSystemEntry part(PartPath().c_str());
    const uint32_t status = GetStatusCode();
    if (keep && closed && !m_OpenFailed && status >= 200 && status <= 299)
    {
        FileSystemEntry target(m_Path.c_str());
        // Move belongs to one handler, so both paths must resolve to the same one; otherwise the
        // part file is deleted below.
        if (part.Handler() != nullptr && part.Handler() == target.Handler() && part.Handler()->Move(part, target))
        {
            m_Replaced = true;
            return;
        }
    }
    part.Delete(false);
}

void RestFileDownloader::OnComplete()
{
    // Settled before the base call, because the listener may read the file or destroy this object.
    FinishFile(true);
    RestDownloader::OnComplete();
}

void RestFileDownloader::OnAbort()
{
    FinishFile(false);
    RestDownloader::OnAbort();
}
