// OnlineTestServer: the online client's loopback test server as a program, for ctest fixtures
// and player runs. Prints the port it listens on, then every frame in and out, until SIGINT or
// SIGTERM.
// Usage: OnlineTestServer [--port N] [--ping-period MILLISECONDS] [--game [--practice]]
#include "Tools/OnlineTestServer/OnlineTestServer.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// A signal handler may portably write only a few kinds of object, and volatile sig_atomic_t is
// one; the handler does nothing else.
volatile std::sig_atomic_t s_Stop = 0;

void OnSignal(int)
{
    s_Stop = 1;
}

bool ReadNumber(const char* text, long lowest, long highest, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    // The whole text must be a number: "80x" stops at the x and "" consumes nothing, so both fail.
    // Numbers too big for long are clamped by strtol and then fail the range check.
    return end && *end == '\0' && end != text && value >= lowest && value <= highest;
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "OnlineTestServer: %s\nusage: OnlineTestServer [--port N] [--ping-period MILLISECONDS] [--game [--practice]]\n", problem);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    OnlineTestServer::Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        long value = 0;
        // A missing or out-of-range number fails this condition and falls through to the last
        // branch, so "--port 70000" is reported as an unknown or incomplete option.
        if (argument == "--port" && i + 1 < argc && ReadNumber(argv[i + 1], 0, 65535, value))
            options.port = static_cast<uint16_t>(value), ++i;
        else if (argument == "--ping-period" && i + 1 < argc && ReadNumber(argv[i + 1], 1, 3600000, value))
            options.pingPeriodMilliseconds = static_cast<int>(value), ++i;
        else if (argument == "--game")
            options.game = true;
        else if (argument == "--practice")
            options.practiceOpponent = true;
        else if (argument == "--help" || argument == "-h")
            return Usage("the online client's loopback test server"), 0;
        else
            return Usage(("unknown or incomplete option " + argument).c_str());
    }
    // Checked after the loop, so --practice may come before --game.
    if (options.practiceOpponent && !options.game)
        return Usage("--practice needs --game");
    OnlineTestServer::TestServer server(options);
    // Set before Start so that the first connection's lines are printed too. The flush matters
    // when stdout is a pipe, where lines would otherwise sit in the buffer.
    server.SetLogSink([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    std::string error;
    if (!server.Start(&error))
    {
        std::fprintf(stderr, "OnlineTestServer: %s\n", error.c_str());
        return 1;
    }
    // Read after Start, so it names the real port even for --port 0.
    std::printf("OnlineTestServer: listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.GetPort()));
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!s_Stop)
        pause();
    server.Stop();
    return 0;
}
