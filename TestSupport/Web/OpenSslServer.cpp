/*
 * Writes the chain and key to files, starts openssl on them and reads its output through a pipe
 * until the bound port appears. When the child cannot be started or reports no port in time, the
 * port stays 0 and the object still exists, so a test checks the port first. The destructor ends
 * and reaps the child, then closes the pipe.
 */
#include "TestSupport/Web/OpenSslServer.h"

#include "TestSupport/Web/TestCertificates.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

extern char** environ;

OpenSslServer::OpenSslServer(const std::vector<const TestCertificate*>& chain, const std::string& folder, const std::vector<std::string>& options)
{
    static int s_Count = 0;
    // The process id and the counter keep the files of several servers in one folder apart.
    const std::string stem = folder + "/s_server-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Count);
    std::ofstream(stem + "-cert.pem") << chain.at(0)->pem;
    std::ofstream(stem + "-key.pem") << chain.at(0)->keyPem;
    std::vector<std::string> arguments = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-naccept", "8", "-cert", stem + "-cert.pem", "-key", stem + "-key.pem"};
    if (chain.size() > 1)
    {
        std::ofstream rest(stem + "-chain.pem");
        for (size_t i = 1; i < chain.size(); ++i)
            rest << chain[i]->pem;
        arguments.insert(arguments.end(), {"-cert_chain", stem + "-chain.pem"});
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    // These pointers lead into the strings of arguments, which must not change or go away before
    // the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (::posix_spawnp(&m_Child, "openssl", &actions, nullptr, argv.data(), environ) != 0)
        m_Child = -1;
    // With the parent's write end closed, the child's exit shows as end of file in the loop below.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    m_Stdout = out[0];
    // Its first lines: the address it accepts on (or why it did not start); 10 s at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_Child > 0 && m_Port == 0 && std::chrono::steady_clock::now() < until)
    {
        pollfd wait{m_Stdout, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        char buffer[512];
        ssize_t got = ::read(m_Stdout, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        m_Output.append(buffer, size_t(got));
        size_t accept = m_Output.find("ACCEPT 127.0.0.1:");
        if (accept != std::string::npos && m_Output.find('\n', accept) != std::string::npos)
            m_Port = uint16_t(std::atoi(m_Output.c_str() + accept + 17));
    }
}

OpenSslServer::~OpenSslServer()
{
    if (m_Child > 0)
    {
        ::kill(m_Child, SIGTERM);
        ::waitpid(m_Child, nullptr, 0);
    }
    if (m_Stdout >= 0)
        ::close(m_Stdout);
}
