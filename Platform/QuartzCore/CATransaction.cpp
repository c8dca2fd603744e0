/*
 * Keeps one nesting count for all transactions, which commit never takes below zero.
 */
#include "Platform/QuartzCore/CATransaction.h"

namespace
{
    int s_Depth = 0;
}

void CATransaction::begin()
{
    ++s_Depth;
}

void CATransaction::commit()
{
    if (s_Depth > 0)
        --s_Depth;
}

int CATransaction::depth()
{
    return s_Depth;
}
