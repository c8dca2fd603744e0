#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
class LocalFileRequests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        GetTrelmWebRequestManager().Initialize();
    }
};

struct LocalRow
{
    const char* name;
    std::string url; // "{dir}" stands for the scratch folder
    int32_t method;
    WebRequestState state;
    TrelmWebRequestError result;
    int64_t code;
    std::string body;
};
} // namespace

// Requests of local files go through the virtual file system; a URL that is not local goes to
// the platform transport, which this program does not install.
TEST_F(LocalFileRequests, RequestTable)
{
    m_Scratch.Write("page.txt", "local bytes");
    const LocalRow rows[] = {
        {"file:/// and the path", "file://{dir}/page.txt", kWebRequestGet, kWebRequestDone, kWebErrorOK, 200, "local bytes"},
        {"file://localhost", "file://localhost{dir}/page.txt", kWebRequestGet, kWebRequestDone, kWebErrorOK, 200, "local bytes"},
        {"a POST", "file://{dir}/page.txt", kWebRequestPost, kWebRequestNetworkError, kWebErrorInvalidMethod, 0, ""},
        {"a missing file", "file://{dir}/none.txt", kWebRequestGet, kWebRequestHttpError, kWebErrorGenericHttpError, 404, ""},
        {"four slashes: not local", "file:///{dir}/page.txt", kWebRequestGet, kWebRequestNetworkError, kWebErrorUnsupportedProtocol, 0, ""},
    };
    for (const LocalRow& row : rows)
    {
        std::string url = row.url;
        url.replace(url.find("{dir}"), 5, m_Scratch.Path());
        TrelmWebRequest* request = TrelmWebRequest::Create();
        request->SetUrl(url.c_str());
        request->SetMethod(row.method);
        DownloadHandlerBuffer* download = DownloadHandlerBuffer::Create(nullptr);
        request->SetDownloadHandler(download);
        ASSERT_EQ(request->Begin(), kWebErrorOK) << row.name;
        for (int i = 0; i < 30000 && !request->IsDone(); ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(request->GetState(), row.state) << row.name;
        EXPECT_EQ(request->GetResult(), row.result) << row.name;
        EXPECT_EQ(request->GetResponseCode(), row.code) << row.name;
        if (row.state == kWebRequestDone)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(download->GetData()), size_t(download->GetDataSize())), row.body) << row.name;
            EXPECT_EQ(request->GetDownloadedBytes(), row.body.size()) << row.name;
            EXPECT_EQ(request->GetDownloadProgress(), 1.0f) << row.name;
        }
        TrelmWebRequest::Release(request);
        download->Release();
    }
}
