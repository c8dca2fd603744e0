#pragma once
// The "TRELM_SINGLE_PASS_STEREO" variant of one of the builder's GLSL ES 3.00 variants, drawn
// once per eye into its half of a double-wide target: the view-projection matrix the vertex stage
// reads, and the camera position either stage reads, come from the eye's slots of the stereo
// constant block "TrelmStereoGlobals", indexed by the eye number in "TrelmStereoEyeIndex" (the
// device binds both per eye). The rest of the text stays as it is, so each eye computes what a
// mono draw with that eye's matrices and position computes.

#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>

// False with error when the vertex stage does not declare the view-projection matrix as
// "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];".
bool MakeSinglePassStereoVariant(const ShaderVariantDescription& plain, ShaderVariantDescription& variant, std::string& error);

// Adds the stereo twin of every variant of the pass that declares the view-projection matrix in
// its vertex stage; the others stay mono.
void AddSinglePassStereoVariants(ShaderPassDescription& pass);
