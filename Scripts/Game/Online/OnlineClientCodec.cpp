// The online client's packet codec: a packet to the text of one frame and back.
#include "Scripts/Game/Online/OnlineClient.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/JsonText.h"
#include "Scripts/Game/Online/SocketPacket.h"

#include <limits>
#include <string>

namespace Game
{
namespace
{
namespace TE = TrelmEngine;
using Tarnix::String;

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// What the decoder refuses, raised inside so that DecodePacket wraps it.
[[noreturn]] void RaiseInner(Tarnix::Class* klass, const char* message)
{
    Tarnix::RaiseNew(klass, message);
}

char16_t At(const char16_t* text, int32_t length, int32_t index)
{
    if (index < 0 || index >= length)
        RaiseInner(Tarnix::IndexOutOfRangeException::StaticClass(), "Index was outside the bounds of the array.");
    return text[index];
}

int32_t DigitAt(const char16_t* text, int32_t length, int32_t index)
{
    const char16_t c = At(text, length, index);
    if (!IsDigit(c))
        RaiseInner(Tarnix::FormatException::StaticClass(), "Input string was not in a correct format.");
    return c - u'0';
}

void AppendNumber(std::u16string& out, int64_t value)
{
    JsonText::AppendAscii(out, std::to_string(value).c_str());
}

SocketPacket* Decode(String* frame)
{
    if (!frame)
        RaiseInner(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    const char16_t* d = frame->GetChars();
    const int32_t length = frame->GetLength();
    SocketPacket* packet = SocketPacket::New(DigitAt(d, length, 0));
    int32_t i = 0;
    if (packet->engineType == static_cast<int32_t>(EngineType::Message))
    {
        packet->messageType = DigitAt(d, length, 1);
        i = 1;
    }
    if (length <= 2)
        return packet;
    if (At(d, length, i + 1) == u'/')
    {
        int32_t end = i + 1;
        while (end < length && d[end] != u',')
            ++end;
        Tarnix::Collector::StoreReference(&packet->namespaceText, String::NewUtf16(d + i + 1, end - (i + 1)));
        i = end < length ? end : length - 1;
    }
    int32_t g = i + 1;
    const char16_t first = At(d, length, g);
    if (first != u' ' && IsDigit(first))
    {
        int64_t id = 0;
        for (; g < length && IsDigit(d[g]); ++g)
        {
            id = id * 10 + (d[g] - u'0');
            if (id > std::numeric_limits<int32_t>::max())
                RaiseInner(Tarnix::FormatException::StaticClass(), "Value was either too large or too small for an Int32.");
        }
        packet->ackId = static_cast<int32_t>(id);
    }
    if (g < length - 1)
    {
        try
        {
            Tarnix::Collector::StoreReference(&packet->body, JsonObject::FromText(String::NewUtf16(d + g, length - g)));
        }
        catch (const Tarnix::ManagedException& failure)
        {
            TE::Debug::LogException(failure.GetException());
            Tarnix::Collector::StoreReference(&packet->body, nullptr);
        }
    }
    return packet;
}
} // namespace

String* OnlineClient::EncodePacket(SocketPacket* packet)
{
    try
    {
        if (!packet)
            RaiseInner(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
        std::u16string text;
        AppendNumber(text, packet->engineType);
        if (packet->engineType == static_cast<int32_t>(EngineType::Message))
        {
            AppendNumber(text, packet->messageType);
            if (packet->messageType == static_cast<int32_t>(MessageType::AttachmentEvent) ||
                packet->messageType == static_cast<int32_t>(MessageType::AttachmentAck))
            {
                AppendNumber(text, packet->attachments);
                text.push_back(u'-');
            }
            String* space = packet->namespaceText;
            if (space && space->GetLength() > 0 && Tarnix::Utf8Of(space) != GameNames::kOnlineRootNamespace)
            {
                text.append(space->GetChars(), static_cast<size_t>(space->GetLength()));
                text.push_back(u',');
            }
            if (packet->ackId >= 0)
                AppendNumber(text, packet->ackId);
            if (packet->body)
            {
                String* body = packet->body->Print(false);
                if (Tarnix::Utf8Of(body) != "null")
                    text.append(body->GetChars(), static_cast<size_t>(body->GetLength()));
            }
        }
        return String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
    }
    catch (const Tarnix::ManagedException& failure)
    {
        std::u16string message;
        JsonText::AppendAscii(message, GameNames::kLogSocketEncodeFailed);
        if (packet)
            if (String* diagnostic = packet->ToString())
                message.append(diagnostic->GetChars(), static_cast<size_t>(diagnostic->GetLength()));
        SocketError::Raise(message, failure.GetException());
    }
}

SocketPacket* OnlineClient::DecodePacket(String* frameText)
{
    try
    {
        return Decode(frameText);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        std::u16string message;
        JsonText::AppendAscii(message, GameNames::kLogSocketDecodeFailed);
        if (frameText)
            message.append(frameText->GetChars(), static_cast<size_t>(frameText->GetLength()));
        SocketError::Raise(message, failure.GetException());
    }
}
} // namespace Game
