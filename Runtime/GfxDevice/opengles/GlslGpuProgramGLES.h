#pragma once
// GlslGpuProgramGLES: the OpenGL ES form of a GPU program, made from one GLSL text whose stages
// are "#ifdef VERTEX" ... "#ifdef DOMAIN" blocks around a shared part. Each stage is patched for
// the running driver (version line, feature defines, workarounds), compiled and linked with the
// vertex inputs bound by name (location = rank of the channel among those the program reads),
// then reflected into the creation's GpuProgramParameters (GpuProgramParamsGLES.h). A text
// using runtime instancing keeps its stage texts and builds one GL program per instancing array
// size on demand. The program-binary cache is not used: its switch stays off.
// Thread of the device's context.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GlslStageTextGLES.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GfxDeviceGLES;
struct GfxBuiltinState;
struct GpuProgramCreation;

// A loose uniform's shadow: its values (floats) in the store and the stamp of its last change.
struct LooseUniformGLES
{
    int32_t nameID;
    uint32_t offset;   // in floats
    uint32_t floats;   // max(array size, 1) x rows x columns
    uint64_t stamp;
    GpuValueParameter parameter;
    std::string glName; // as GL reports it, for the locations of later variants
    int32_t builtin = -1; // its entry among the built-in loose uniforms, or -1
};

// A loose uniform named after one of the device's built-in vectors or matrices (set with
// SetBuiltinVector / SetBuiltinMatrix). A value stream may carry it too (a global property of
// that name): the stream's value then holds until the next pass's stream.
struct BuiltinLooseGLES
{
    uint32_t position; // in the loose store
    bool matrix;
    int32_t index;     // in the device's vector or matrix table
    uint32_t elements; // of the uniform that the table holds from index on
    bool streamed;     // a stream of the current pass carried it
};

// One GL program of the text, for one instancing array size (0 for the first).
struct ProgramVariantGLES
{
    int instancingArraySize = 0;
    uint32_t glProgram = 0;
    uint64_t lastUseStamp = 1;
    std::vector<int32_t> looseLocations;     // parallel to the loose store
    int32_t builtinLocations[kGpuBuiltinMatrixCount] = {-1, -1, -1, -1, -1, -1};
};

// A constant buffer of the program as ApplyParameters writes it.
struct ProgramConstantBufferGLES
{
    int32_t nameID;
    int32_t size;
    int32_t binding;
    std::vector<GpuValueParameter> values; // in the value stream's order
};

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Empty text: an empty program. Failures are logged and leave the program unsupported.
    GlslGpuProgramGLES(const char* text, size_t size, GpuProgramCreation& creation);
    ~GlslGpuProgramGLES() override;

    bool HasProgram() const { return !m_Variants.empty() && m_Variants[0].glProgram != 0; }
    void SetLabel(const char* label);

    // The variant of the array size selected (built when missing), bound when it changed or a
    // re-bind is due, its loose uniforms flushed; stamp becomes its last use.
    void ApplyForInstancing(GfxDeviceGLES& device, uint64_t stamp, int arraySize);
    // Uploads a value stream (GpuProgramValueStream.h) written for this program's parameters:
    // loose values into the shadow store, constant-buffer values into the device's buffers (bound
    // when bindConstantBuffers), textures and samplers through the device. A stream that binds
    // the buffers is a new pass's: the built-ins it carries replace those earlier streams carried;
    // a sheet's stream (not binding) adds its own.
    void ApplyParameters(GfxDeviceGLES& device, uint64_t stamp, const uint8_t* stream, size_t size, bool bindConstantBuffers);
    void MarkRebind() { m_Rebind = true; }
    // The device's current built-in vectors and matrices into the loose uniforms named after
    // them that no stream of the pass carried, stamped like a value stream's values (sent by the
    // next flush when they changed).
    void StoreBuiltinValues(const GfxBuiltinState& state, uint64_t stamp);

    uint32_t GetVertexInputMask() const { return m_VertexInputMask; }
    bool HasStage(int stage) const { return m_HasStage[stage]; }
    int GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    const ProgramVariantGLES& GetActiveVariant() const { return m_Variants[m_CurrentVariant]; }
    uint32_t GetBuiltinFlags(int builtin) const { return m_BuiltinFlags[builtin]; }
    const std::vector<ProgramConstantBufferGLES>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const std::vector<LooseUniformGLES>& GetLooseUniforms() const { return m_Loose; }
    const float* GetLooseStore() const { return m_Store.data(); }
    // The patched stage text kept for later variants (empty when the text does not use runtime
    // instancing or the stage is absent).
    const std::string& GetKeptStageText(int stage) const { return m_StageText[stage]; }
    size_t GetVariantCount() const { return m_Variants.size(); }

private:
    enum class ProgramBuild
    {
        kLinked,
        kStageFailed,      // a stage did not compile
        kLinkFailed,
        kStageUnsupported, // a stage the device cannot run
    };
    ProgramBuild CompileAndLink(const std::string (&stages)[kStageCountGLES], bool forceHighPrecision, uint32_t& program);
    bool CompileWithRetry(const std::string (&stages)[kStageCountGLES], uint32_t& program);
    void BuildLooseStore(const GpuProgramParameters& params);
    // count elements stride bytes apart into the loose uniform at position; true when a value
    // changed (its stamp is then stamp).
    bool StoreLoose(uint32_t position, uint32_t count, const uint8_t* data, size_t stride, uint64_t stamp);
    void FlushLooseUniforms(const ProgramVariantGLES& variant);
    void FillVariantLocations(ProgramVariantGLES& variant);
    void Bind(GfxDeviceGLES& device, const ProgramVariantGLES& variant);
    void PatchInstancingSize(int arraySize);

    std::vector<ProgramVariantGLES> m_Variants; // sorted by instancing array size
    size_t m_CurrentVariant = 0;
    bool m_Rebind = true;
    std::string m_StageText[kStageCountGLES];
    std::vector<size_t> m_InstancingPositions[kStageCountGLES];
    bool m_KeepsStageTexts = false;
    bool m_HasStage[kStageCountGLES] = {};
    int m_TessOutputVertices = 0;
    int m_GeometryInputTopology = -1;
    uint32_t m_ClipDistanceWord = 0;
    uint32_t m_VertexInputMask = 0;
    std::string m_Label;
    std::vector<LooseUniformGLES> m_Loose;
    std::vector<BuiltinLooseGLES> m_BuiltinLoose;
    std::vector<float> m_Store;
    std::vector<ProgramConstantBufferGLES> m_ConstantBuffers;
    // The storage blocks (and texture buffers) by their position in the value stream's buffer
    // section: each names its binding and its append counter.
    std::vector<GpuBufferParameter> m_StorageBuffers;
    std::vector<std::string> m_SamplerNames;  // in unit order, for later variants
    std::string m_BuiltinNames[kGpuBuiltinMatrixCount];
    uint32_t m_BuiltinFlags[kGpuBuiltinMatrixCount] = {}; // GpuMatrixFlag of each built-in
};

// The program for a GLES program type (CreateGpuProgram); null when nothing could be made.
GpuProgram* CreateGlslGpuProgramGLES(const char* text, size_t size, GpuProgramCreation& creation);
