/*
 * Registers the constraint kit's script classes with the game image, in dependency order.
 */
#include "Scripts/Kits/Constraints/ConstraintsScripts.h"

#include "Scripts/Kits/Constraints/ConstraintBase.h"
#include "Scripts/Kits/Constraints/ConstraintLookAt.h"
#include "Scripts/Kits/Constraints/ConstraintLoops.h"
#include "Scripts/Kits/Constraints/ConstraintMath.h"
#include "Scripts/Kits/Constraints/ConstraintTurntable.h"

void RegisterConstraintsScripts(Tarnix::Image* game)
{
    // Parents and field types before their users.
    Constraints::RegisterConstraintMath(game);
    // Must stay ahead of the look-at and turntable, whose classes derive from the bases, and after
    // the maths with its enums.
    Constraints::RegisterConstraintBase(game);
    Constraints::RegisterConstraintLoops(game);
    Constraints::RegisterConstraintLookAt(game);
    Constraints::RegisterConstraintTurntable(game);
}
