#include "Runtime/TestSupport/Core/CommaDecimalLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace
{
    bool UsesDecimalComma()
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%.1f", 1.5);
        return text[1] == ',';
    }

    bool TryInstalled()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
            if (std::setlocale(LC_NUMERIC, name) && UsesDecimalComma())
                return true;
        return false;
    }
}

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    m_Previous = previous ? previous : "C";
    if (TryInstalled())
    {
        m_Active = true;
        return;
    }
    // The definition files come with Debian's "locales" package; the arguments are fixed.
    const std::string target = m_Folder / "de_DE.UTF-8";
    const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
    {
        m_Error = "localedef could not make de_DE.UTF-8 (is the 'locales' package installed?)";
        return;
    }
    // The C library finds a locale outside its own folder only through LOCPATH; the data stays
    // loaded once set, so the variable goes back at once.
    const char* previousPath = std::getenv("LOCPATH");
    const std::string savedPath = previousPath ? previousPath : "";
    setenv("LOCPATH", m_Folder.Path().c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (previousPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (!set || !UsesDecimalComma())
    {
        m_Error = "the compiled de_DE.UTF-8 locale does not use a decimal comma";
        std::setlocale(LC_NUMERIC, m_Previous.c_str());
        return;
    }
    m_Active = true;
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, m_Previous.c_str());
}
