/*
 * Reads thread names from the Linux proc file system, where each thread has a folder with its name
 * in a comm file.
 */
#include "TestSupport/Core/ProcessThreads.h"

#include <dirent.h>

#include <fstream>

std::vector<std::string> ProcessThreadNames()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return names;
    while (dirent* entry = readdir(tasks))
    {
        // Skips "." and "..".
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        // A thread may end after it was listed; its name then cannot be read and is left out.
        if (std::getline(comm, name))
            names.push_back(name);
    }
    closedir(tasks);
    return names;
}
