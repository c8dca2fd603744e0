#pragma once
// ConstraintTurntable: spins its object about its local Y axis by degreesPerUpdate each frame
// (degrees per frame, not per second), from a random start angle when asked. Main thread.
#include "Scripts/Kits/Constraints/ConstraintBase.h"

namespace Constraints
{
class ConstraintTurntable : public ConstraintBase
{
    TARNIX_CLASS(ConstraintTurntable, ConstraintBase)
public:
    void Ctor();
    void OnEnable() override;
    void ApplyConstraint() override;

    float m_DegreesPerUpdate;
    bool m_RandomStartAngle;
};

void RegisterConstraintTurntable(Tarnix::Image* game);
} // namespace Constraints
