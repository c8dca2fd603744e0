#include "Platform/GameKit/GameKit.h"

bool GameKitLoadFramework(const char* frameworkPath)
{
    (void)frameworkPath;
    return false;
}
