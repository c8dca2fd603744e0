/*
 * Sorts a response by its status number alone; 0, before one arrives, is neither error nor
 * redirect and counts as final.
 */
#include "Modules/TrelmWebRequest/Public/StatusHelper.h"

bool StatusHelper::IsError() const
{
    return GetStatus() > 399;
}

bool StatusHelper::IsFinal() const
{
    int64_t status = GetStatus();
    return !IsRedirect() && status != 100 && status != 101;
}

bool StatusHelper::IsRedirect() const
{
    // Loaded once, so all four comparisons see the same status.
    int64_t status = GetStatus();
    return status >= 300 && status <= 308 && status != 304 && status != 306;
}
