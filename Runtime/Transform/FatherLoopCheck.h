#pragma once
// Whether a transform is one of its own fathers, as the load-time repair asks of every loaded
// transform (fathers read from data may form a loop). Alone, a check walks the fathers: depth
// steps. Inside a FatherLoopPass, which the awake queue opens around the repair of a whole load,
// each transform's fathers are walked once for all the checks: a walk stops at the first
// transform an earlier walk settled, so n checks cost O(n) instead of O(n x depth), with the
// same answers in the same order.

class Transform;

// The calling thread's pass from construction to destruction; passes nest (the inner one
// answers until it closes). A true answer inside a pass means the caller makes the transform a
// root, as the repair does. Fathers must not gain a loop while it is open: parent changes refuse
// cycles, so only stored data makes one, and a repair only breaks them.
class FatherLoopPass
{
public:
    FatherLoopPass();
    ~FatherLoopPass();
    FatherLoopPass(const FatherLoopPass&) = delete;
    FatherLoopPass& operator=(const FatherLoopPass&) = delete;

    bool IsOnLoop(const Transform& transform);
    static FatherLoopPass* Current();

private:
    struct Marks;
    Marks* m_Marks;
    FatherLoopPass* m_Outer;
};

// True when transform is one of its own fathers: through the calling thread's pass when one is
// open, else by a walk of its fathers.
bool IsOnFatherLoop(const Transform& transform);
