/*
 * Holds just the class macro for the abstract base, whose mapping operations are pure virtual.
 */
#include "Modules/Grid/Public/GridLayout.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GridLayout)
