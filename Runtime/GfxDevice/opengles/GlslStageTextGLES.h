#pragma once
// The text work of GLSL program creation, apart from GL: the stage split of a combined text,
// the places of a runtime-instancing size, and the patches a stage gets for the running driver
// (feature defines, the version line on ES 3.1 and later, workarounds). Pure functions of the
// text and the capability record; the text may come from any shader asset.

#include <cstddef>
#include <string>
#include <vector>

struct GraphicsCapsGLES;

enum ProgramStageGLES
{
    kStageVertex, kStageFragment, kStageGeometry, kStageHull, kStageDomain, kStageCountGLES
};
constexpr int kGlslStageCount = kStageCountGLES;

// Each "#ifdef <STAGE>" block after the shared text the five blocks leave, trimmed of blanks,
// newlines and tabs; a stage whose block is 2 characters or shorter is empty.
void SplitGlslStages(const char* text, size_t size, std::string (&stages)[kGlslStageCount]);
// Whether the text names "TRELM_RUNTIME_INSTANCING_ARRAY_SIZE" at all.
bool UsesRuntimeInstancing(const std::string& text);
// The positions of "TRELM_RUNTIME_INSTANCING_ARRAY_SIZE" past its first two (its definition and
// its test), where a size is written.
std::vector<size_t> FindInstancingSizePositions(const std::string& text);
// The 35-character field of a runtime-instancing size ("%d", blank-padded).
std::string InstancingSizeField(int arraySize);

// The patches of every stage (stage: ProgramStageGLES).
void ApplyCommonPatchesGLES(std::string& text, int stage, const GraphicsCapsGLES& caps);
// The strip-transpose define, for vertex and fragment stages (after the other patches).
void ApplyStripTransposeGLES(std::string& text, int stage, const GraphicsCapsGLES& caps);
// A fragment stage's full patching.
std::string PatchFragmentGLES(const std::string& source, bool forceHighPrecision, bool cubeLodWorkaround, const GraphicsCapsGLES& caps);
