/*
 * Reads a linked GL program's active blocks, uniforms, images, samplers and counters and turns
 * them into the engine's parameter record, along with the raw GL names needed to find them again.
 * Uniform blocks come first, because a block member is filed under the binding its block ended up
 * with. One pass over the uniforms then sorts each into a counter, structure member, value, image
 * or sampler. Structure sizes and storage blocks are completed after that pass, since they depend
 * on entries GL may list in any order, and the record is finalized last. Sampler units are set
 * during the pass, so the program must be the current one.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"

#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#define TRELM_LOG_SOURCE "GpuProgramParamsGLES"

namespace
{
    // Name buffers are one character larger and zeroed, so a name stays terminated even when GL
    // writes nothing.
    constexpr GLsizei kMaxNameLength = 1024;

    void LogReflectionError(const char* format, const char* name)
    {
        // The format must take exactly one string; messages without a name end in "%s" and pass an
        // empty one.
        TRELM_ERROR_AT_LINE(0, 0, format, name);
    }

    // Vectors are one row of n columns.
    struct ReflectedValueShape
    {
        int type;
        int rows;
        int columns;
        bool matrix;
    };

    bool ReflectedShapeOf(GLenum glType, ReflectedValueShape& shape)
    {
        // GL names a matrix by columns and then rows, so GL_FLOAT_MAT2x3 is stored as 3 rows and 2
        // columns. Samplers, images and counters return false and leave the shape unset.
        switch (glType)
        {
            case GL_FLOAT: shape = {0, 1, 1, false}; return true;
            case GL_FLOAT_VEC2: shape = {0, 1, 2, false}; return true;
            case GL_FLOAT_VEC3: shape = {0, 1, 3, false}; return true;
            case GL_FLOAT_VEC4: shape = {0, 1, 4, false}; return true;
            case GL_INT: shape = {1, 1, 1, false}; return true;
            case GL_INT_VEC2: shape = {1, 1, 2, false}; return true;
            case GL_INT_VEC3: shape = {1, 1, 3, false}; return true;
            case GL_INT_VEC4: shape = {1, 1, 4, false}; return true;
            case GL_UNSIGNED_INT: shape = {5, 1, 1, false}; return true;
            case GL_UNSIGNED_INT_VEC2: shape = {5, 1, 2, false}; return true;
            case GL_UNSIGNED_INT_VEC3: shape = {5, 1, 3, false}; return true;
            case GL_UNSIGNED_INT_VEC4: shape = {5, 1, 4, false}; return true;
            case GL_BOOL: shape = {2, 1, 1, false}; return true;
            case GL_BOOL_VEC2: shape = {2, 1, 2, false}; return true;
            case GL_BOOL_VEC3: shape = {2, 1, 3, false}; return true;
            case GL_BOOL_VEC4: shape = {2, 1, 4, false}; return true;
            case GL_FLOAT_MAT2: shape = {0, 2, 2, true}; return true;
            case GL_FLOAT_MAT3: shape = {0, 3, 3, true}; return true;
            case GL_FLOAT_MAT4: shape = {0, 4, 4, true}; return true;
            case GL_FLOAT_MAT2x3: shape = {0, 3, 2, true}; return true;
            case GL_FLOAT_MAT2x4: shape = {0, 4, 2, true}; return true;
            case GL_FLOAT_MAT3x2: shape = {0, 2, 3, true}; return true;
            case GL_FLOAT_MAT3x4: shape = {0, 4, 3, true}; return true;
            case GL_FLOAT_MAT4x2: shape = {0, 2, 4, true}; return true;
            case GL_FLOAT_MAT4x3: shape = {0, 3, 4, true}; return true;
            default: return false;
        }
    }

    // Image types: 1 a texture image, 2 a buffer image, 0 none.
    int ReflectedImageKind(GLenum type)
    {
        switch (type)
        {
            case GL_IMAGE_2D: case GL_INT_IMAGE_2D: case GL_UNSIGNED_INT_IMAGE_2D:
            case GL_IMAGE_3D: case GL_INT_IMAGE_3D: case GL_UNSIGNED_INT_IMAGE_3D:
            case GL_IMAGE_CUBE: case GL_INT_IMAGE_CUBE: case GL_UNSIGNED_INT_IMAGE_CUBE:
            case GL_IMAGE_2D_ARRAY: case GL_INT_IMAGE_2D_ARRAY: case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: return 1;
            case GL_IMAGE_BUFFER: case GL_INT_IMAGE_BUFFER: case GL_UNSIGNED_INT_IMAGE_BUFFER: return 2;
            default: return 0;
        }
    }

    GLenum ReflectedMatrixType(int rows, int columns)
    {
        // The reverse of the matrix cases in ReflectedShapeOf, indexed by rows and then columns.
        // Both must be 2 to 4, which ValueNameOf checks beforehand: 3 rows and 4 columns read
        // kTypes[1][2], GL_FLOAT_MAT4x3.
        static const GLenum kTypes[3][3] = {
            {GL_FLOAT_MAT2, GL_FLOAT_MAT3x2, GL_FLOAT_MAT4x2},
            {GL_FLOAT_MAT2x3, GL_FLOAT_MAT3, GL_FLOAT_MAT4x3},
            {GL_FLOAT_MAT2x4, GL_FLOAT_MAT3x4, GL_FLOAT_MAT4},
        };
        return kTypes[rows - 2][columns - 2];
    }

    // Steps shared by loose values and structure members: a vectorised matrix becomes the matrix
    // it holds, comparison samplers lose their prefix and an array name its index. False: the
    // uniform is skipped (logged under rawName).
    bool ValueNameOf(std::string& name, GLenum& type, GLint& arraySize, uint8_t& matrixFlag, const char* rawName)
    {
        // The prefix is followed by rows, a separator and columns, then the real name from
        // character 13 on: "hlslcc_mtx4x4Foo" is a 4 by 4 matrix "Foo".
        if (name.compare(0, 10, "hlslcc_mtx") == 0)
        {
            if (type != GL_FLOAT_VEC4)
            {
                LogReflectionError("GLSL: Invalid type in hlslcc vectorized matrix%s", "");
                return false;
            }
            // The digits are read only when the name is long enough to hold both; otherwise the
            // zeros fail the range test below. A name that ends right after the digits is refused
            // too, as nothing would be left to call it.
            const int rows = name.size() > 12 ? name[10] - '0' : 0;
            const int columns = name.size() > 12 ? name[12] - '0' : 0;
            if (rows < 2 || rows > 4 || columns < 2 || columns > 4 || name.size() <= 13)
            {
                LogReflectionError("GLSL: Invalid matrix dimensions in shader!%s", "");
                return false;
            }
            type = ReflectedMatrixType(rows, columns);
            // GL counts vec4 elements, one per column, so 8 elements of a 4-column matrix are an
            // array of 2 matrices.
            arraySize /= columns;
            name = name.substr(13);
            // Written only for a vectorized matrix, so the caller has to set its default
            // beforehand.
            matrixFlag = kGpuValueVectorizedMatrix;
        }
        else if (name.compare(0, 11, "hlslcc_zcmp") == 0)
            name = name.substr(11);

        // Comes after the prefixes are removed, so an array of vectorized matrices loses its index
        // as well.
        size_t baseLength = name.size();
        if (ParseArrayParameterName(name.c_str(), baseLength))
            name.resize(baseLength);
        else if (!GetGraphicsCaps().gles.hasArrayUniformsGLES)
        {
            LogReflectionError("GLSL: unsupported array parameter '%s'", rawName);
            return false;
        }
        return true;
    }

    // The structures of a program's uniform blocks, from the members GL lists one element at a
    // time ("s[0].a", "s[0].b", "s[1].a", ..., in no set order): element 0 gives the members and
    // their offsets, element 1 the stride, and the highest element the array size.
    class StructReflectionGLES
    {
    public:
        void Add(ApiGLES& api, GLuint program, GpuProgramParameters& params, GpuProgramParameters::NameList* names, int cbPosition,
            const char* rawName, const core::string& structName, const core::string& memberName, int element, GLint offset, GLenum type, GLint arraySize)
        {
            const std::pair<int, std::string> key(cbPosition, structName.c_str());
            // Later elements only leave their highest index and first name here. Their members
            // repeat those of element 0, and element 0 may not have been listed yet.
            if (element != 0)
            {
                LaterElement& later = m_LaterElements[key];
                if (later.firstName.empty())
                    later.firstName = rawName;
                later.highest = std::max(later.highest, element);
                return;
            }
            auto found = m_Structs.find(key);
            if (found == m_Structs.end())
            {
                // The first member seen of element 0 creates the structure. The stride query needs
                // the member name as GL knows it, so it runs before ValueNameOf strips anything.
                const int32_t stride = StrideOf(api, program, structName, memberName, offset);
                // Nothing is stored on failure, so the next member of element 0 tries again, and
                // Finish reports the later elements if none succeeds.
                if (stride <= 0)
                {
                    LogReflectionError("GLSL: Cannot determine the struct size for '%s'.", rawName);
                    return;
                }
                // The offset of this first member is a provisional start of the structure, and the
                // array size of 1 is provisional until Finish.
                const int index = params.AddStructParam(cbPosition, structName.c_str(), offset, 1, stride, names);
                found = m_Structs.emplace(key, index).first;
            }

            std::string name = memberName.c_str();
            uint8_t matrixFlag = kGpuValueMatrix;
            ReflectedValueShape shape;
            // A refused member is dropped alone: the structure it may just have created stays for
            // the other members.
            if (!ValueNameOf(name, type, arraySize, matrixFlag, rawName) || !ReflectedShapeOf(type, shape))
                return;
            GpuStructParameter& structure = params.GetConstantBuffers()[size_t(cbPosition)].structs[size_t(found->second)];
            // Members are stored relative to the structure's start, which is the lowest offset
            // seen so far. If the first member was at 80 and this one is at 64, the stored member
            // moves from 0 to 16, the start becomes 64 and this one goes in at 0.
            if (offset < structure.index)
            {
                for (GpuStructMember& member : structure.members)
                    member.index += structure.index - offset;
                structure.index = offset;
            }
            // An array size of 0 marks a plain value, so a GL size of 1 is stored as 0.
            params.AddValueParam(name.c_str(), offset - structure.index, arraySize > 1 ? arraySize : 0, shape.type, shape.rows, shape.columns, cbPosition,
                shape.matrix ? matrixFlag : uint8_t(kGpuValueNotMatrix), found->second, names);
        }

        // Array sizes from the highest element GL listed (in any order); elements of a structure
        // whose element 0 was not placed are reported.
        void Finish(GpuProgramParameters& params) const
        {
            // Run once, after the last Add, because both the highest index and the presence of
            // element 0 are only final then.
            for (const auto& entry : m_LaterElements)
            {
                const auto found = m_Structs.find(entry.first);
                if (found == m_Structs.end())
                {
                    LogReflectionError("GLSL: unexpected struct parameter '%s'.", entry.second.firstName.c_str());
                    continue;
                }
                GpuStructParameter& structure = params.GetConstantBuffers()[size_t(entry.first.first)].structs[size_t(found->second)];
                // Indices start at 0, so a highest element of 3 gives a size of 4, even if GL left
                // out elements in between.
                structure.arraySize = std::max(structure.arraySize, entry.second.highest + 1);
            }
        }

    private:
        struct LaterElement
        {
            int highest = 0;
            std::string firstName;
        };

        // Bytes from element 0 of the member to element 1; 0 when GL has no element 1.
        static int32_t StrideOf(ApiGLES& api, GLuint program, const core::string& structName, const core::string& memberName, GLint offset)
        {
            // The same member one element further on gives the stride: offsets 64 and 112 make 48
            // bytes.
            const std::string second = std::string(structName.c_str()) + "[1]." + memberName.c_str();
            const GLchar* query[1] = {second.c_str()};
            GLuint index = GL_INVALID_INDEX;
            api.glGetUniformIndices(program, 1, query, &index);
            if (index == GL_INVALID_INDEX)
                return 0;
            // If GL writes no offset, the -1 makes the difference negative, which Add rejects just
            // like 0.
            GLint secondOffset = -1;
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &secondOffset);
            return secondOffset - offset;
        }

        // Holds an index, not a pointer, because the buffer's list of structures can grow and move
        // while uniforms are still being added.
        std::map<std::pair<int, std::string>, int> m_Structs; // (buffer, structure name) -> index there
        std::map<std::pair<int, std::string>, LaterElement> m_LaterElements;
    };

    // Uniform blocks become the record's constant buffers, indexed by binding; returns the
    // binding of each block index.
    std::vector<int> ReflectBlocks(ApiGLES& api, GLuint program, GpuProgramParameters& params)
    {
        const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
        GLint count = 0;
        api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
        std::vector<int> bindings(size_t(count > 0 ? count : 0), 0);
        std::vector<std::string> names(bindings.size());
        for (size_t i = 0; i < bindings.size(); ++i)
        {
            char name[kMaxNameLength + 1] = {};
            GLsizei length = 0;
            api.glGetActiveUniformBlockName(program, GLuint(i), kMaxNameLength, &length, name);
            names[i] = name;
        }
        // The shader's own bindings are kept only if they can be read and no two blocks share one.
        // Blocks that were never given a binding all report 0, so two of them already lead to
        // renumbering.
        bool keep = caps.isES31OrGL43;
        if (keep)
        {
            std::set<int> seen;
            for (size_t i = 0; i < bindings.size(); ++i)
            {
                GLint binding = 0;
                api.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_BINDING, &binding);
                bindings[i] = binding;
                keep = keep && seen.insert(binding).second;
            }
        }
        if (!keep)
        {
            for (size_t i = 0; i < bindings.size(); ++i)
            {
                // Block i takes binding i, and GL is told as well, so the record and the program
                // agree.
                bindings[i] = int(i);
                api.glUniformBlockBinding(program, GLuint(i), GLuint(i));
            }
        }
        else
        {
            // The list is indexed by binding and has one entry per block: a binding at or past
            // the count (the shader's own) would write past it.
            std::set<int> used;
            // Bindings in range are collected before any are reassigned, so a moved block can't
            // take the place of a block that comes later in the list.
            for (int binding : bindings)
                if (binding >= 0 && binding < count)
                    used.insert(binding);
            int nextFree = 0;
            for (size_t i = 0; i < bindings.size(); ++i)
            {
                if (bindings[i] >= 0 && bindings[i] < count)
                    continue;
                // This search stays below the count: bindings are distinct here, so there is one
                // free place for each block out of range. With bindings 0, 5 and 1 the second
                // block moves to 2.
                while (used.count(nextFree) != 0)
                    ++nextFree;
                TRELM_LOG("GLSL: uniform block '%s' has binding %d, outside the program's %d blocks; bound to %d instead",
                    names[i].c_str(), bindings[i], int(count), nextFree);
                bindings[i] = nextFree;
                used.insert(nextFree);
                api.glUniformBlockBinding(program, GLuint(i), GLuint(nextFree));
            }
        }
        dynamic_array<GpuConstantBuffer>& buffers = params.GetConstantBuffers();
        buffers.clear();
        // The entries are created first because the next loop fills them in binding order, not
        // block order. By now the bindings are exactly 0 to count - 1, each used once, so no entry
        // is left blank or written twice.
        for (size_t i = 0; i < bindings.size(); ++i)
            buffers.push_back(GpuConstantBuffer());
        for (size_t i = 0; i < bindings.size(); ++i)
        {
            GLint size = 0;
            api.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            GpuConstantBuffer& buffer = buffers[size_t(bindings[i])];
            FastPropertyName property;
            property.Init(names[i].c_str());
            buffer.nameID = property.index;
            // Rounded up to a multiple of 16 bytes: 20 becomes 32, and 32 stays 32.
            buffer.size = (size + 15) & ~15;
            buffer.binding = bindings[i];
            // A prefix test, so any block name that starts this way is marked.
            buffer.isInstancingBuffer = names[i].compare(0, 15, "TrelmInstancing") == 0;
        }
        return bindings;
    }
}

namespace
{
    // An atomic counter waiting for the storage block of the same name. The name is stored without
    // its "_counter" ending, and merged is set once a block has claimed it.
    struct AtomicCounterGLES
    {
        int32_t nameID;
        std::string name;
        int32_t binding;
        int32_t offset;
        bool merged;
    };

    GLint ResourceValue(ApiGLES& api, GLuint program, GLenum interface, GLuint index, GLenum property)
    {
        // Stays -1 if GL writes nothing, which callers treat as having no value.
        GLint value = -1;
        api.glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &value);
        return value;
    }

    // Storage blocks become buffer parameters, each with the atomic counter of its name; the
    // counters left over become buffer parameters of their own, without a binding.
    void ReflectStorageBlocks(ApiGLES& api, GLuint program, GpuProgramParameters& params, GpuProgramParameters::NameList* names,
        std::vector<AtomicCounterGLES>& counters)
    {
        GLint count = 0;
        api.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            char name[kMaxNameLength + 1] = {};
            GLsizei length = 0;
            api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), kMaxNameLength, &length, name);
            const GLint binding = ResourceValue(api, program, GL_SHADER_STORAGE_BLOCK, GLuint(i), GL_BUFFER_BINDING);
            FastPropertyName property;
            property.Init(name);
            int32_t counterBinding = -1, counterOffset = -1;
            // Runs over all counters and doesn't stop at a match, so if several share the name,
            // each is marked and the last one supplies the values. A block without a counter
            // passes -1 for both.
            for (AtomicCounterGLES& counter : counters)
            {
                if (counter.merged || counter.nameID != property.index)
                    continue;
                counter.merged = true;
                counterBinding = counter.binding;
                counterOffset = counter.offset;
            }
            params.AddBufferParam(name, binding, names, counterBinding, counterOffset);
        }
        for (const AtomicCounterGLES& counter : counters)
            if (!counter.merged)
                params.AddBufferParam(counter.name.c_str(), -1, names, counter.binding, counter.offset);
    }
}

void ReflectProgramParametersGLES(uint32_t program, GpuProgramParameters& params, GpuProgramParameters::NameList* names, ReflectedNamesGLES& glNames)
{
    ApiGLES& api = *GetCurrentApiGLES();
    const GraphicsCaps& allCaps = GetGraphicsCaps();
    const GraphicsCapsGLES& caps = allCaps.gles;
    // The capability bit alone isn't enough: the three resource query functions must have been
    // loaded too, because the counter and storage block code calls them directly.
    const bool compute = (allCaps.shaderCaps & 0x4000u) != 0 && api.glGetProgramInterfaceiv != nullptr && api.glGetProgramResourceiv != nullptr &&
        api.glGetProgramResourceName != nullptr;
    std::vector<int> blockBindings;
    if (caps.hasUniformBuffers)
        blockBindings = ReflectBlocks(api, program, params);
    std::vector<GLint> atomicBindings;
    if (compute)
    {
        GLint count = 0;
        api.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
        // GL gives a counter the index of its buffer, not a binding, so this list translates one
        // into the other.
        for (GLint i = 0; i < count; ++i)
            atomicBindings.push_back(ResourceValue(api, program, GL_ATOMIC_COUNTER_BUFFER, GLuint(i), GL_BUFFER_BINDING));
    }
    std::vector<AtomicCounterGLES> counters;
    // Structure members are read where instancing is: its buffers hold arrays of structures.
    const bool structParameters = allCaps.instancingSupport != 0;
    StructReflectionGLES structs;

    GLint uniformCount = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    int samplerCount = 0;
    for (GLint i = 0; i < uniformCount; ++i)
    {
        char rawName[kMaxNameLength + 1] = {};
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        api.glGetActiveUniform(program, GLuint(i), kMaxNameLength, &length, &arraySize, &type, rawName);
        // Built-in GLSL variables are listed as active uniforms too, but they are not parameters
        // to set.
        if (std::strncmp(rawName, "gl_", 3) == 0)
            continue;
        GLint location = api.glGetUniformLocation(program, rawName);
        int cbPosition = -1;
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            // Counters live in atomic-counter buffers: kept for the storage blocks of their name.
            const GLuint index = GLuint(i);
            GLint offset = -1, buffer = -1;
            const size_t length = std::strlen(rawName);
            // A counter is kept only if it ends in "_counter" with at least one character before
            // it: "Foo_counter" is stored as "Foo", the name a storage block is matched by.
            if (!compute || length < 9 || std::strcmp(rawName + length - 8, "_counter") != 0)
                continue;
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            buffer = ResourceValue(api, program, GL_UNIFORM, index, GL_ATOMIC_COUNTER_BUFFER_INDEX);
            const std::string name(rawName, length - 8);
            FastPropertyName property;
            property.Init(name.c_str());
            // A buffer index of 1 with bindings {0, 3} gives 3; an index outside the list gives
            // -1.
            const int32_t binding = buffer >= 0 && size_t(buffer) < atomicBindings.size() ? atomicBindings[size_t(buffer)] : -1;
            counters.push_back(AtomicCounterGLES{property.index, name, binding, offset, false});
            continue;
        }
        // GL reports location -1 for a uniform inside a block. A uniform that has neither a
        // location nor a known block is skipped.
        if (location == -1 && caps.hasUniformBuffers)
        {
            const GLuint index = GLuint(i);
            GLint offset = -1, block = -1;
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            if (block < 0 || size_t(block) >= blockBindings.size())
                continue;
            // From here on location holds a byte offset within the constant buffer, and cbPosition
            // of 0 or more says so. Loose uniforms keep their GL location and a cbPosition of -1.
            location = offset;
            cbPosition = blockBindings[size_t(block)];
        }

        core::string structName, memberName, error;
        int structIndex = 0;
        // A name that parses as a structure member never reaches the plain value code, even when
        // it is refused. Only a member inside a uniform block can be placed, since its offset and
        // stride are measured there.
        if (ParseStructParameterName(rawName, structName, memberName, structIndex, error))
        {
            if (!structParameters)
                LogReflectionError("GLSL: ignoring struct parameter '%s'.", rawName);
            else if (cbPosition < 0)
                LogReflectionError("GLSL: struct parameter '%s' resides outside of a uniform block.", rawName);
            else if (!error.empty())
                LogReflectionError("GLSL: %s. Ignoring.", error.c_str());
            else
                structs.Add(api, program, params, names, cbPosition, rawName, structName, memberName, structIndex, location, type, arraySize);
            continue;
        }

        std::string name = rawName;
        uint8_t matrixFlag = kGpuValueMatrix;
        // The name, type and array size may all be changed here, so the tests below see the matrix
        // and not the vec4 array GL listed.
        if (!ValueNameOf(name, type, arraySize, matrixFlag, rawName))
            continue;
        const int32_t storedArraySize = arraySize > 1 ? arraySize : 0;

        ReflectedValueShape shape;
        if (ReflectedShapeOf(type, shape))
        {
            // The count before the call is also the index of a value appended by it. The test
            // further down makes sure one was appended before its nameID is read.
            const size_t added = params.GetValues().size();
            if (shape.matrix)
                params.AddValueParam(name.c_str(), location, storedArraySize, shape.type, shape.rows, shape.columns, cbPosition, matrixFlag, -1, names);
            else
                params.AddVectorParam(name.c_str(), location, storedArraySize, shape.type, shape.columns, cbPosition, -1, names);
            int builtin = -1;
            // The raw name is kept because GL knows the uniform by its prefix and index, which the
            // stored name has lost. Values in a block are left out, as they have no location of
            // their own.
            if (cbPosition < 0 && FindBuiltinPerDrawMatrix(name.c_str(), &builtin))
                glNames.builtins[builtin] = rawName;
            if (cbPosition < 0 && params.GetValues().size() > added)
                glNames.looseByNameID[params.GetValues()[added].nameID] = rawName;
            continue;
        }

        const int image = ReflectedImageKind(type);
        if (image != 0)
        {
            // Needs the capability bit but not the resource query functions, because the unit is
            // read through plain uniform calls.
            if ((allCaps.shaderCaps & 0x4000u) == 0)
                continue;
            GLint unit = 0;
            // An image's unit is read back from the program and not assigned, unlike a sampler's
            // below.
            api.glGetUniformiv(program, location, &unit);
            // A buffer image is marked with bit 30 in its index while the unit is passed as it is:
            // unit 3 gives 0x40000003 and 3.
            params.AddUAVParam(name.c_str(), image == 2 ? int32_t(uint32_t(unit) | 0x40000000u) : unit, unit, names);
            continue;
        }

        const int dimension = int(api.GetTranslation().DimensionFromSamplerType(type));
        // Only dimensions 2 to 7 are recorded, and 7 is a buffer texture. Uniforms of other types
        // end here without a message.
        if (dimension < 2 || dimension > 7)
            continue;
        const bool buffer = dimension == 7;
        // With ES 3.1 or GL 4.3 the uniform's location serves as its texture unit; otherwise
        // samplers are numbered as they come, so the third one gets unit 2.
        const int unit = caps.isES31OrGL43 ? location : samplerCount;
        ++samplerCount;
        // This call writes to the program in use, not to the one passed in, so both must be the
        // same.
        api.glUniform1i(location, unit);
        // The top bit tells a buffer texture from a storage buffer, which is added with its plain
        // binding: unit 2 is stored as 0x80000002.
        if (buffer)
            params.AddBufferParam(name.c_str(), int32_t(uint32_t(unit) | 0x80000000u), names);
        else
            // A comparison sampler takes an ordinary depth texture: only multisample samplers
            // need multisampled textures.
            params.AddTextureParam(name.c_str(), unit, unit, IsMultisampleSampler(type), dimension, names);
        glNames.samplers.push_back(rawName);
    }
    // Needs the whole uniform pass behind it, as does the storage block step, which consumes the
    // counters gathered there.
    structs.Finish(params);
    if (compute)
        ReflectStorageBlocks(api, program, params, names, counters);
    // Comes after the last parameter is added, including those from storage blocks.
    params.Finalize();
}
