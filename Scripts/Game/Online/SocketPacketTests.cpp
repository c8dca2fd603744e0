// The event-socket packets both ways: frame texts decoded field by field, packets encoded, event
// bodies extracted, and every refused frame or body raising SocketError with its text.
#include "Scripts/Game/Online/SocketPacket.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/OnlineClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SocketPacketTest
{
using namespace GameTest;
using Game::EventParser;
using Game::JsonObject;
using Game::OnlineClient;
using Game::SocketError;
using Game::SocketEvent;
using Game::SocketPacket;

// "(none)" stands for a packet without a body, "null" for a body node that is JSON null. The frame
// table relies on the difference.
std::string BodyOf(SocketPacket* packet)
{
    return packet->body ? Utf8(packet->body->Print(false)) : "(none)";
}

// The message of the SocketError the call raised; "" when it raised none.
template<class F>
std::string SocketErrorOf(F call)
{
    // A managed exception of another type returns a fixed text instead of passing through, so the
    // caller's comparison fails and shows it. Exceptions that aren't managed aren't caught here.
    try
    {
        call();
    }
    catch (const Tarnix::ManagedException& e)
    {
        if (auto* error = e.As<SocketError>())
            return Utf8(error->GetMessage());
        return "another exception";
    }
    return "";
}

class SocketPacketTests : public GameFixture
{
};

TEST_F(SocketPacketTests, FramesDecodeFieldByField)
{
    // The columns follow the order in which a frame is read. In 42/room,12["x"] the 4 is the
    // transport type, 2 the message type, /room the namespace up to the comma, 12 the
    // acknowledgement id, and the rest the body. Parts left out keep their unset values: -1, "/"
    // and no body. Text after the type that starts no body, as in 42x, isn't refused but leaves
    // the body unset.
    const struct
    {
        const char* frame;
        int32_t engineType;
        int32_t messageType;
        const char* space;
        int32_t ackId;
        const char* body;
    } rows[] = {
        {"3", 3, -1, "/", -1, "(none)"},
        {"2", 2, -1, "/", -1, "(none)"},
        {"40", 4, 0, "/", -1, "(none)"},
        {"0{\"sid\":\"a b\"}", 0, -1, "/", -1, "{\"sid\":\"a b\"}"},
        {"42[\"chat\",{\"t\":1}]", 4, 2, "/", -1, "[\"chat\",{\"t\":1}]"},
        {"427[\"ask\"]", 4, 2, "/", 7, "[\"ask\"]"},
        {"437[{\"ok\":true}]", 4, 3, "/", 7, "[{\"ok\":true}]"},
        {"42/room,[\"x\"]", 4, 2, "/room", -1, "[\"x\"]"},
        {"42/room,12[\"x\"]", 4, 2, "/room", 12, "[\"x\"]"},
        {"42x", 4, 2, "/", -1, "(none)"},
        {"421", 4, 2, "/", 1, "(none)"},
        {"42 [\"y\"] ", 4, 2, "/", -1, "[\"y\"]"},
        // Attachment packets: the count reads as an id and the body from '-' is no JSON.
        {"451-[\"z\"]", 4, 5, "/", 1, "null"},
        {"462-[]", 4, 6, "/", 2, "null"},
        {"9", 9, -1, "/", -1, "(none)"},
    };
    for (const auto& row : rows)
    {
        // Cleared for each row, so that the log checks below see only what this frame caused.
        ClearLog();
        SocketPacket* packet = OnlineClient::DecodePacket(Text(row.frame));
        EXPECT_EQ(row.engineType, packet->engineType) << row.frame;
        EXPECT_EQ(row.messageType, packet->messageType) << row.frame;
        EXPECT_EQ(row.space, Utf8(packet->namespaceText)) << row.frame;
        EXPECT_EQ(row.ackId, packet->ackId) << row.frame;
        EXPECT_EQ(row.body, BodyOf(packet)) << row.frame;
        // Only the two attachment rows expect a "null" body, and they must log exactly once; the
        // other frames have to decode silently.
        if (std::string(row.body) == "null")
            EXPECT_EQ(1u, Logged().size()) << row.frame << ": the malformed-number warning";
        else
            EXPECT_TRUE(Logged().empty()) << row.frame;
    }
}

// The error text is the fixed prefix followed by the refused frame itself, so the expected value
// is built from the same literal that is decoded.
TEST_F(SocketPacketTests, RefusedFramesRaiseSocketErrorWithTheirText)
{
    const std::string prefix = GameNames::kLogSocketDecodeFailed;
    // The cases are an empty frame, a non-digit transport type, a message type that is not a digit
    // or is missing, a namespace without its closing comma, and an acknowledgement id beyond the
    // int32 maximum of 2147483647.
    for (const char* frame : {"", "x2", "4x", "4", "42/room", "4299999999999[1]"})
        EXPECT_EQ(prefix + frame, SocketErrorOf([&] { OnlineClient::DecodePacket(Text(frame)); })) << frame;
    // A null frame adds nothing to the prefix, so its text equals that of the empty frame.
    EXPECT_EQ(prefix, SocketErrorOf([] { OnlineClient::DecodePacket(nullptr); }));
    // The inner error is what failed.
    try
    {
        // Caught by hand, because SocketErrorOf gives back only the message and the inner
        // exception is needed here.
        OnlineClient::DecodePacket(Text("x"));
        FAIL() << "no error";
    }
    catch (const Tarnix::ManagedException& e)
    {
        ASSERT_NE(nullptr, e.As<SocketError>());
        // The ASSERT forms leave the test at once, so the class comparison below never goes
        // through a null pointer.
        ASSERT_NE(nullptr, e.As<SocketError>()->m_InnerException);
        EXPECT_EQ(Tarnix::FormatException::StaticClass(), e.As<SocketError>()->m_InnerException->GetClass());
    }
}

TEST_F(SocketPacketTests, PacketsEncodeToTheirFrames)
{
    // Builds a message packet with no attachments. A null space gives a null namespace and a null
    // body text gives no body, which are cases of their own in the table.
    auto message = [](int32_t type, const char* space, int32_t ackId, const char* body) {
        return SocketPacket::New(4, type, 0, space ? Text(space) : nullptr, ackId, body ? JsonObject::FromText(Text(body)) : nullptr);
    };
    // The namespaces "/", "" and null all leave nothing in the frame, while /room is written with
    // a comma after it. A JSON null body is left out like an absent one, and spaces between tokens
    // vanish. In 452-1[1] the attachment count 2 is written with its dash before the
    // acknowledgement id 1.
    const struct
    {
        SocketPacket* packet;
        const char* frame;
    } rows[] = {
        {SocketPacket::New(2), "2"},
        {SocketPacket::New(3), "3"},
        {SocketPacket::New(1), "1"},
        {message(1, "/", -1, nullptr), "41"},
        {message(1, "/", -1, "null"), "41"},
        {message(2, "/", -1, "[ \"chat\" , {\"t\": 1} ]"), "42[\"chat\",{\"t\":1}]"},
        {message(2, "", 7, "[\"ask\"]"), "427[\"ask\"]"},
        {message(2, nullptr, -1, "[\"x\"]"), "42[\"x\"]"},
        {message(2, "/room", 3, "[\"x\"]"), "42/room,3[\"x\"]"},
        {SocketPacket::New(4, 5, 2, Text("/"), 1, JsonObject::FromText(Text("[1]"))), "452-1[1]"},
    };
    // The frames below come back unchanged only because their JSON is compact already; 42 ["y"]
    // would lose its space.
    for (const auto& row : rows)
        EXPECT_EQ(row.frame, Utf8(OnlineClient::EncodePacket(row.packet)));
    // Decoding a frame and encoding it again gives the frame.
    for (const char* frame : {"42/room,12[\"x\",{\"a\":[1,2]}]", "437[{}]", "2", "1"})
        EXPECT_EQ(frame, Utf8(OnlineClient::EncodePacket(OnlineClient::DecodePacket(Text(frame)))));
    EXPECT_EQ(std::string(GameNames::kLogSocketEncodeFailed),
              SocketErrorOf([] { OnlineClient::EncodePacket(nullptr); }));
    // Index 8 is the /room row with id 3, so a row inserted above it moves the index.
    EXPECT_EQ("SocketPacket(engineType Message, messageType Event, attachments 0, namespace /room, ackId 3, body [\"x\"])",
              Utf8(rows[8].packet->ToString()));
}

TEST_F(SocketPacketTests, EventBodiesGiveEventsOrSocketError)
{
    // An array of just the name is a full event, and its data is null rather than an empty object.
    SocketEvent* lone = EventParser::Parse(JsonObject::FromText(Text("[\"ping\"]")));
    EXPECT_EQ("ping", Utf8(lone->name));
    EXPECT_EQ(nullptr, lone->data);
    SocketEvent* full = EventParser::Parse(OnlineClient::DecodePacket(Text("42[\"chat\",{\"t\":\"hi\"}]"))->body);
    EXPECT_EQ("chat", Utf8(full->name));
    EXPECT_EQ("{\"t\":\"hi\"}", Utf8(full->data->Print(false)));
    EXPECT_EQ("SocketEvent(name chat, data {\"t\":\"hi\"})", Utf8(full->ToString()));

    const std::string count = GameNames::kLogEventBadCount;
    const std::string middle = GameNames::kLogEventBadKindMiddle;
    // Each row breaks one rule: data of the wrong kind, too many or too few elements, a body that
    // is no array, a name that is no string. The whole message is compared, so the reported kind
    // or count is checked too.
    const struct
    {
        const char* body;
        std::string message;
    } rows[] = {
        {"[\"a\",5]", GameNames::kLogEventBadDataKind + std::string("Number") + middle + "Object"},
        {"[\"a\",[]]", GameNames::kLogEventBadDataKind + std::string("Array") + middle + "Object"},
        {"[\"a\",{},1]", count + "3"},
        {"[]", count + "0"},
        {"5", count + "-1"},
        {"[5,{}]", GameNames::kLogEventBadNameKind + std::string("Number") + middle + "String"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.message, SocketErrorOf([&] { EventParser::Parse(JsonObject::FromText(Text(row.body))); })) << row.body;
    // Null gives the same -1 as the bare number 5 above.
    EXPECT_EQ(count + "-1", SocketErrorOf([] { EventParser::Parse(nullptr); }));
}

TEST_F(SocketPacketTests, TheClientsEventBodiesAndAcknowledgements)
{
    // Spaces between tokens go, but the one inside the string "r 1" has to stay.
    EXPECT_EQ("[\"join\",{\"room\":\"r 1\",\"n\":2}]",
              Utf8(SocketEvent::MakeBody(Text("join"), Text("{ \"room\": \"r 1\", \"n\": 2 }"))->Print(false)));
    EXPECT_EQ("[\"leave\"]", Utf8(SocketEvent::MakeBody(Text("leave"), nullptr)->Print(false)));

    Recorder* recorder = Recorder::New("ack");
    auto* pending = Game::PendingAck::New(7, Bind<Game::PendingAck::Callback>(recorder, "Fill", 1));
    // The recorder's line joins its own name and the body it received, which shows that the body
    // reached the callback.
    pending->Invoke(JsonObject::FromText(Text("[1]")));
    EXPECT_EQ(std::vector<std::string>{"ack [1]"}, Take());
    // The creation time differs from run to run, so only the text before it is compared; find must
    // return position 0.
    EXPECT_EQ(0u, Utf8(pending->ToString()).find("PendingAck(ackId 7, created "));
    // With neither callback nor body the call only has to return.
    Game::PendingAck::New(8, nullptr)->Invoke(nullptr);
}
} // namespace SocketPacketTest
