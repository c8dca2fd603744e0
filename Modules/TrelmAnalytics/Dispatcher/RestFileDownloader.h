#pragma once
// A REST response body written to one file. The bytes go to "<file>.part" (excluded from device
// backup), which replaces the file only when the request completed with a status of 200-299: an
// error page, an abort or a transfer cut short leaves the old file as it was and no part file.
// A response without body bytes leaves the file untouched (a new one empty).
// Open runs on the owner's thread; the slots on the transport's.
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstdint>

class RestFileDownloader : public RestDownloader
{
public:
    explicit RestFileDownloader(IRestDownloaderListener* listener = nullptr);
    // Closes and removes a part file still open.
    ~RestFileDownloader() override;

    // Bytes written, 0 once opening the part file failed.
    uint64_t Write(const void* bytes, uint64_t length) override;
    void OnContentLength(uint64_t length) override { m_ExpectedLength = length; }
    // The part file over the file when the status was 200-299, else removed; then the listener.
    void OnComplete() override;
    // The part file removed; then the listener.
    void OnAbort() override;
    // Makes the path's folder and the file (empty when missing): false when either fails, a
    // folder standing at the path for one.
    virtual bool Open(const char* path);

    const core::string& GetPath() const { return m_Path; }
    uint64_t GetWrittenBytes() const { return m_WrittenBytes; }
    uint64_t GetExpectedLength() const { return m_ExpectedLength; }
    // The last download replaced the file.
    bool Replaced() const { return m_Replaced; }

private:
    // Closes the part file; with keep and a 200-299 status it replaces the file, else it goes.
    void FinishFile(bool keep);
    core::string PartPath() const;

    bool m_Started = false;
    bool m_Opened = false;
    bool m_OpenFailed = false;
    bool m_Replaced = false;
    core::string m_Path;
    FileAccessor m_File;
    uint64_t m_ExpectedLength = 0;
    uint64_t m_WrittenBytes = 0;
};
