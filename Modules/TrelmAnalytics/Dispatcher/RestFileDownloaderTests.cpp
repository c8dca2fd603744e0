// Files downloaded into the analytics folder: opening (folders made, a folder in the way), and
// whole downloads from a loopback server that replace the file only when they succeeded.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmAnalytics/Dispatcher/RestFileDownloader.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebFileDownloader.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // download starts.
    std::ofstream(path, std::ios::binary) << text;
}

class RestFileDownloaderTests : public AnalyticsWebTest
{
};
} // namespace

TEST_F(RestFileDownloaderTests, OpenMakesTheFoldersAndAnEmptyFileButNotOverAFolder)
{
    RestFileDownloader downloader;
    const std::string path = m_Scratch / "Trelm/p/Analytics/config";
    ASSERT_TRUE(downloader.Open(path.c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(0u, std::filesystem::file_size(path));

    // The folder at the path makes Open fail, so m_Started stays false and Write refuses the
    // bytes. OnComplete then finds no part file to settle but still marks the download done.
    RestFileDownloader blocked;
    std::filesystem::create_directories(m_Scratch / "folder");
    EXPECT_FALSE(blocked.Open((m_Scratch / "folder").c_str()));
    EXPECT_EQ(0u, blocked.Write("abc", 3)) << "nothing is written after a failed open";
    blocked.OnComplete();
    EXPECT_TRUE(blocked.IsDone());
    EXPECT_TRUE(std::filesystem::is_directory(m_Scratch / "folder"));
}

TEST_F(RestFileDownloaderTests, OnlyACompletedSuccessReplacesTheFile)
{
    TestWatchdog watchdog("file downloads");
    const std::string kOld = "{\"good\":\"configuration\"}";
    LoopbackResponse cut;
    // The header announces 1000 bytes, matching the parts of 100 and 900, so a reset midway leaves
    // the body short of its announced length.
    cut.headers = {{"Content-Length", "1000"}};
    cut.framing = LoopbackResponse::Framing::Close;
    cut.bodyParts = {std::string(100, 'x'), std::string(900, 'y')};
    cut.resetMidBody = true;
    struct Case
    {
        const char* name;
        LoopbackResponse response;
        bool existing;
        std::string expected; // the file afterwards
        bool aborted; // an HTTP error ends the request as failed
    };
    auto answer = [](int status, std::string body) {
        LoopbackResponse response;
        response.status = status;
        // An empty body adds no part at all, which gives the cases where Write has nothing to
        // store.
        if (!body.empty())
            response.bodyParts.push_back(std::move(body));
        return response;
    };
    // The error pages carry a body, so they show that received bytes alone do not replace the
    // file. The cases without a body show that even a 200 leaves the file as Open found or made
    // it: the old text stays, or a new file is empty.
    const Case cases[] = {
        {"a 200 with a body", answer(200, "{\"new\":1}"), true, "{\"new\":1}", false},
        {"a 500 error page", answer(500, "<html>error</html>"), true, kOld, true},
        {"a 404 error page", answer(404, "not found"), true, kOld, true},
        {"a 304 without a body", answer(304, ""), true, kOld, false},
        {"a transfer cut after 100 bytes", cut, true, kOld, true},
        {"no body, existing file", answer(200, ""), true, kOld, false},
        {"no body, new file", answer(200, ""), false, "", false},
    };
    int ended = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = m_Scratch / "Analytics";
        // Each case starts from an empty folder, so neither a config nor a part file from the case
        // before can satisfy the checks.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.existing)
            WriteText(folder + "/config", kOld);
        // Server and listener are declared before the downloader, so they are destroyed after it
        // and outlive its request.
        LoopbackHttpServer server({c.response});
        RecordingDownloadListener listener;
        WebFileDownloader downloader(&listener);
        ASSERT_TRUE(downloader.Start(folder.c_str(), "config", LoopbackUrl(server.Port(), "/config").c_str()));
        // Send returns true when the request did not start, hence the inverted check.
        ASSERT_FALSE(downloader.Send());
        // The end arrives on a transport thread; the results below are settled only after this
        // notice.
        ASSERT_TRUE(listener.WaitFor(1));
        ++ended;
        EXPECT_EQ(c.aborted, listener.LastAborted());
        EXPECT_EQ("config", std::string(downloader.GetFileName().c_str()));
        EXPECT_EQ(c.expected, ReadFileText(folder + "/config"));
        // Holds for every outcome: the part file was moved over the target, deleted, or never
        // created.
        EXPECT_FALSE(std::filesystem::exists(folder + "/config.part"));
    }
    // Guards the table itself: a case dropped from it would otherwise go unnoticed.
    EXPECT_EQ(7, ended);
}

TEST_F(RestFileDownloaderTests, ABodyIsPostedAndTheWrittenBytesCounted)
{
    TestWatchdog watchdog("a posted download");
    LoopbackResponse response;
    // Two parts of 3 and 4 bytes, so the count of 7 below must add up over the whole body, not
    // just one part.
    response.bodyParts = {"abc", "defg"};
    LoopbackHttpServer server({response});
    RecordingDownloadListener listener;
    WebFileDownloader downloader(&listener);
    // Neither folder level is created here, so Start has to make both.
    const std::string folder = m_Scratch / "deep/Analytics";
    ASSERT_TRUE(downloader.Start(folder.c_str(), "config", LoopbackUrl(server.Port(), "/config").c_str()));
    // A body that is not empty is what turns Send from GET into POST.
    downloader.SetRequestBody("{\"common\":{}}\n");
    ASSERT_FALSE(downloader.Send());
    ASSERT_TRUE(listener.WaitFor(1));
    EXPECT_EQ(7u, downloader.GetWrittenBytes());
    EXPECT_EQ(7u, downloader.GetExpectedLength());
    EXPECT_TRUE(downloader.Replaced());
    EXPECT_EQ("abcdefg", ReadFileText(folder + "/config"));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // Searching backwards from position 0 can match only at the start, so 0 means the request
    // begins with this line.
    EXPECT_EQ(0u, requests[0].rfind("POST /config HTTP/1.1\r\n", 0));
    // The body starts 4 characters after the start of the blank line that ends the headers.
    EXPECT_EQ("{\"common\":{}}\n", requests[0].substr(requests[0].find("\r\n\r\n") + 4));
}
