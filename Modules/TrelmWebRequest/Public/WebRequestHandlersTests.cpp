#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"
#include "Modules/TrelmWebRequest/Public/UploadHandlerRaw.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int s_Destroyed = 0;

class CountedDownload : public DownloadHandlerBuffer
{
protected:
    ~CountedDownload() override { ++s_Destroyed; }
};
} // namespace

TEST(WebRequestHandlersTests, AnEmptyUploadHasNothingToGive)
{
    UploadHandlerRaw* handler = UploadHandlerRaw::Create(nullptr, nullptr, 0);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetRemaining(), 0u);
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    EXPECT_EQ(handler->GetData(), nullptr);
    char buffer[4];
    EXPECT_EQ(handler->Read(buffer, 1, 4), 4294967295u);
    uint32_t length = 16;
    EXPECT_EQ(handler->GetChunk(length), nullptr);
    EXPECT_EQ(length, 0u);
    handler->Release();
}

TEST(WebRequestHandlersTests, UploadChunksStopAtTheEndAndRewind)
{
    const std::string body = "0123456789";
    UploadHandlerRaw* handler = UploadHandlerRaw::CreateFromBytes(body.data(), body.size());
    ASSERT_NE(handler, nullptr);
    handler->SetContentType("text/plain", 10);
    EXPECT_STREQ(handler->GetContentType().c_str(), "text/plain");
    uint32_t length = 1024;
    const uint8_t* chunk = handler->GetChunk(length);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk), length), body);
    EXPECT_EQ(handler->GetPosition(), 0u); // GetChunk does not advance
    handler->Advance(4);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.4f);
    length = 3;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(handler->GetChunk(length)), length), "456");
    handler->Advance(6);
    length = 1024;
    EXPECT_EQ(handler->GetChunk(length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(handler->GetRemaining(), 0u);
    char buffer[16] = {};
    EXPECT_EQ(handler->Read(buffer, 1, 16), 0u);
    // Past the end stays at the end.
    handler->Advance(5);
    EXPECT_EQ(handler->GetRemaining(), 0u);
    handler->Rewind();
    EXPECT_EQ(handler->Read(buffer, 3, 2), 6u);
    EXPECT_EQ(std::string(buffer, 6), "012345");
    EXPECT_EQ(handler->Read(buffer, 4, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    handler->Release();
}

TEST(WebRequestHandlersTests, TheContentLengthRule)
{
    struct Case
    {
        std::string text;
        uint64_t value;
    } cases[] = {
        {" 1234", 1234}, {"-5", 0}, {"12abc", 12}, {"+7", 7}, {"\t\r\n\v\f 9", 9}, {" \t", 0}, {"", 0}, {"abc", 0},
        {"--5", 0}, {"99999999999999999999999", UINT64_MAX}, {"18446744073709551615", UINT64_MAX}, {"007", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadHandler::ParseContentLength(c.text.data(), c.text.size()), c.value) << "'" << c.text << "'";

    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create(nullptr);
    HeaderHelper headers;
    headers.Set("content-type", "application/json", true);
    EXPECT_FALSE(handler->IsContentLengthKnown());
    handler->OnHeadersReceived(headers);
    EXPECT_FALSE(handler->IsContentLengthKnown());
    EXPECT_STREQ(handler->GetContentType().c_str(), "application/json");
    headers.Set("CONTENT-LENGTH", " 1234", true);
    handler->OnHeadersReceived(headers);
    EXPECT_TRUE(handler->IsContentLengthKnown());
    EXPECT_EQ(handler->GetContentLength(), 1234u);
    handler->Release();
}

TEST(WebRequestHandlersTests, ABufferMeasuresProgressAgainstTheAnnouncedLength)
{
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create(nullptr);
    EXPECT_EQ(handler->GetProgress(), 0.0f);
    EXPECT_TRUE(std::isnan(handler->GetSecondsRemaining()));
    handler->ReceiveContentLength(1000);
    EXPECT_EQ(handler->GetCapacity(), 1000u);
    std::vector<uint8_t> bytes(400, 7);
    EXPECT_EQ(handler->ReceiveData(bytes.data(), 400), 400u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.4f);
    EXPECT_EQ(handler->GetReceivedBytes(), 400u);
    // More than announced: the buffer grows to the larger of what is needed and twice its size.
    std::vector<uint8_t> more(700, 8);
    EXPECT_EQ(handler->ReceiveData(more.data(), 700), 700u);
    EXPECT_EQ(handler->GetDataSize(), 1100u);
    EXPECT_EQ(handler->GetCapacity(), 2000u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.55f);
    EXPECT_EQ(handler->GetData()[399], 7);
    EXPECT_EQ(handler->GetData()[400], 8);
    EXPECT_FALSE(handler->IsDone());
    handler->CompleteContent();
    EXPECT_TRUE(handler->IsDone());
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    handler->Release();
}

// A response that announces 2 GiB and sends 10 bytes reserves 1 MiB, not the announced size.
TEST(WebRequestHandlersTests, AnAnnouncedLengthReservesAtMostOneMebibyte)
{
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create(nullptr);
    handler->ReceiveContentLength(2147483647u);
    EXPECT_EQ(handler->GetCapacity(), DownloadHandlerBuffer::kMaxReserveAhead);
    EXPECT_EQ(handler->GetExpectedLength(), 2147483647u);
    EXPECT_EQ(handler->ReceiveData("0123456789", 10), 10u);
    EXPECT_EQ(handler->GetCapacity(), DownloadHandlerBuffer::kMaxReserveAhead);
    EXPECT_FLOAT_EQ(handler->GetProgress(), float(10.0 / 2147483647.0));
    handler->Release();
}

TEST(WebRequestHandlersTests, AHandlerLivesWhileARequestHoldsIt)
{
    s_Destroyed = 0;
    CountedDownload* handler = TRELM_NEW(CountedDownload, kMemWebRequest)();
    handler->AddRef(); // the request's reference
    handler->Release(); // the creator's
    EXPECT_EQ(s_Destroyed, 0);
    EXPECT_EQ(handler->ReceiveData("ab", 2), 2u);
    handler->Release();
    EXPECT_EQ(s_Destroyed, 1);
}
