/*
 * Implements the object-class support that EditorExtension declares, as an abstract class.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(EditorExtension)
