/*
 * Switches LC_NUMERIC to a locale with a decimal comma and puts the old one back on destruction.
 * The constructor first tries the installed locales, and when none fits it runs localedef into the
 * scratch folder and loads the result through LOCPATH. A candidate is accepted only after a
 * printed number really shows the comma. Failures leave m_Active false and a reason in m_Error.
 */
#include "TestSupport/Core/CommaDecimalLocale.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace
{
    bool UsesDecimalComma()
    {
        // 1.5 prints as "1.5" or "1,5", so the separator is the character at index 1.
        char text[16];
        std::snprintf(text, sizeof(text), "%.1f", 1.5);
        return text[1] == ',';
    }

    bool TryInstalled()
    {
        // A name that setlocale accepts is not enough; the loop goes on to the next one unless the
        // comma shows up in output.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
            if (std::setlocale(LC_NUMERIC, name) && UsesDecimalComma())
                return true;
        return false;
    }

    // The last line of what localedef said, for the error text.
    std::string LastLine(std::string text)
    {
        // Trailing line ends go first, or the last line would be empty: "a\nb\n" gives "b".
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t start = text.rfind('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }
}

bool CommaDecimalLocale::Compile(const std::string& folder, std::string& error)
{
    // Its output comes back through a pipe, read to the end before the wait.
    int output[2];
    // Close-on-exec keeps the two original pipe ends out of localedef; the copies made by dup2
    // below do not inherit the flag and stay open as its output and error streams.
    if (pipe2(output, O_CLOEXEC) != 0)
    {
        error = std::string("could not make a pipe for localedef: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    const std::string target = folder + "/de_DE.UTF-8";
    const char* arguments[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(started)
    // below.
    const int started = posix_spawnp(&child, "localedef", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read loop would never see the end of the
    // output.
    close(output[1]);
    if (started != 0)
    {
        close(output[0]);
        error = std::string("could not start localedef: ") + std::strerror(started) + " (is the 'locales' package installed?)";
        return false;
    }
    // Draining the pipe before waitpid avoids a deadlock: a child that fills the pipe blocks until
    // someone reads. A read interrupted by a signal is tried again.
    std::string said;
    char buffer[512];
    for (;;)
    {
        const ssize_t count = read(output[0], buffer, sizeof(buffer));
        if (count > 0)
            said.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    close(output[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            error = std::string("could not wait for localedef: ") + std::strerror(errno);
            return false;
        }
    }
    if (WIFSIGNALED(status))
    {
        error = "localedef was stopped by signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    // 0: written; 1: written with warnings (the locale is checked once set); others: nothing written.
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitCode != 0 && exitCode != 1)
    {
        error = "localedef could not make de_DE.UTF-8 in " + folder + " (exit status " + std::to_string(exitCode) + "): " + LastLine(said);
        return false;
    }
    return true;
}

CommaDecimalLocale::CommaDecimalLocale()
{
    // A null locale only queries the current name. It is copied at once, since later setlocale
    // calls may overwrite the returned storage.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    m_Previous = previous ? previous : "C";
    if (TryInstalled())
    {
        m_Active = true;
        return;
    }
    // The definition files come with Debian's "locales" package.
    if (!Compile(m_Folder.Path(), m_Error))
        return;
    // The C library finds a locale outside its own folder only through LOCPATH; the data stays
    // loaded once set, so the variable goes back at once.
    const char* previousPath = std::getenv("LOCPATH");
    // Copied because setenv may invalidate the pointer from getenv. The null test on previousPath
    // later tells an unset variable from an empty one.
    const std::string savedPath = previousPath ? previousPath : "";
    setenv("LOCPATH", m_Folder.Path().c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (previousPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (!set || !UsesDecimalComma())
    {
        m_Error = set ? "the compiled de_DE.UTF-8 locale does not use a decimal comma" : "the compiled de_DE.UTF-8 locale could not be set";
        // The locale may have been set and still lack the comma, so the previous one is restored
        // here rather than left until destruction.
        std::setlocale(LC_NUMERIC, m_Previous.c_str());
        return;
    }
    m_Active = true;
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, m_Previous.c_str());
}
