/*
 * Makes a uniquely named folder on construction, resolves names against it for the file helpers,
 * and deletes the whole tree on destruction.
 */
#include "TestSupport/Core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    int RemoveOne(const char* path, const struct stat*, int, FTW*)
    {
        remove(path);
        // Zero keeps the walk going, even when an entry could not be removed.
        return 0;
    }
}

ScratchFolder::ScratchFolder()
{
#ifdef TRELM_TEST_SCRATCH
    std::string pattern = std::string(TRELM_TEST_SCRATCH) + "/scratch-XXXXXX";
#else
    std::string pattern = "/tmp/trelm-scratch-XXXXXX";
#endif
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
    m_Path = buffer.data();
}

ScratchFolder::~ScratchFolder()
{
    // FTW_DEPTH visits contents before their folder, since remove only deletes empty folders.
    if (!m_Path.empty())
        nftw(m_Path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

void ScratchFolder::Write(const std::string& name, const std::string& contents) const
{
    std::ofstream file(*this / name, std::ios::binary);
    file << contents;
}

std::string ScratchFolder::Read(const std::string& name) const
{
    std::ifstream file(*this / name, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void ScratchFolder::MakeFolder(const std::string& name) const
{
    mkdir((*this / name).c_str(), 0755);
}
