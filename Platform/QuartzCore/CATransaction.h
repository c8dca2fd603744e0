#pragma once
// Layer transactions. This system animates nothing, so a transaction groups nothing: begin and
// commit only count their nesting (an unmatched commit is ignored). Main thread.

class CATransaction
{
public:
    static void begin();
    static void commit();
    // Open transactions.
    static int depth();
};
