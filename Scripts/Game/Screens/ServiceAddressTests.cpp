// Which addresses the start-up services fetch and which server texts they connect to.
#include "Scripts/Game/Screens/ServiceAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace ServiceAddressTest
{
using namespace Game::ServiceAddress;

TEST(ServiceAddressTests, OnlyHttpsOrLoopbackHttpIsFetched)
{
    struct Case
    {
        const char* url;
        bool fetched;
    };
    const Case cases[] = {
        {"https://config.example.org/game.json", true},
        {"HTTPS://config.example.org:8443/game.json?v=2", true},
        {"http://127.0.0.1:8080/config", true},
        {"http://127.9.9.9/config", true},
        {"http://localhost/config", true},
        {"http://[::1]:99/config", true},
        {"http://config.example.org/game.json", false},
        {"http://128.0.0.1/config", false},
        {"http://127.0.0.1.example.org/config", false},
        {"ftp://127.0.0.1/config", false},
        {"https://user:secret@config.example.org/", false},
        {"https://config.example.org/a b", false},
        {"https:///config", false},
        {"config.example.org", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(IsFetchable(c.url, reason), c.fetched) << c.url << ": " << reason;
        EXPECT_EQ(reason.empty(), c.fetched) << c.url;
    }
}

TEST(ServiceAddressTests, AServerTextIsABareHostWithAnOptionalPort)
{
    struct Case
    {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"play.example.org", true},
        {"play.example.org:443", true},
        {"127.0.0.1:8080", true},
        {"[::1]:8080", true},
        {"[2001:db8::7]", true},
        {"evil.example/path", false},
        {"ws://x", false},
        {"a@b", false},
        {"a b", false},
        {"host?x=1", false},
        {"host:", false},
        {"host:0", false},
        {"host:65536", false},
        {"-host.example", false},
        {"[::1", false},
        {"[nothex]:1", false},
        {std::string(300, 'a'), false},
        {std::string(63, 'a') + "." + std::string(63, 'b'), true},
        {std::string(64, 'a'), false},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(IsServerText(c.text, reason), c.accepted) << c.text.substr(0, 40) << ": " << reason;
    }
}
} // namespace ServiceAddressTest
