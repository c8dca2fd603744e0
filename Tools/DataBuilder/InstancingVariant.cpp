/*
 * Rewrites a shader's GLSL text so that the object-to-world matrix and the chosen vec4 values come
 * from a per-instance array in a uniform block instead of uniforms of their own. One pass over the
 * lines checks that everything is declared and notes whether the fragment stage reads any value; a
 * second writes the new text. Each removed uniform becomes a macro of the same name, so the
 * shader's body needs no change. The reflection is then built to the block's layout, so the
 * declaration and the offsets must change together.
 */
#include "Tools/DataBuilder/InstancingVariant.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace
{
    // Compared with whole lines, so a declaration with other spacing or a precision qualifier does
    // not count as the matrix.
    constexpr const char* kObjectToWorldLine = "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];";
    constexpr int32_t kMatrixBytes = 64;
    constexpr int32_t kVectorBytes = 16;
    // The array size the text declares; the device writes each draw's over it.
    constexpr int32_t kDeclaredInstances = 2;

    // Found from the #ifdef markers while walking the lines. An #endif does not reset it: a stage
    // lasts until the next marker, and kNone covers only the text before the first.
    enum class Stage
    {
        kNone,
        kVertex,
        kFragment,
    };

    // The line ends are dropped here, so the rewriting adds one to each line it keeps.
    std::vector<std::string> Lines(const core::string& code)
    {
        std::vector<std::string> lines;
        std::istringstream in(std::string(code.c_str(), code.size()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The name of a "uniform [precision] vec4 <name>;" line; empty for any other line.
    std::string Vec4UniformName(const std::string& line)
    {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (!words.empty() && (words.size() == 3 || words.size() == 4) && words[0] == "uniform")
        {
            // The type is the last word but one, with or without a precision: "uniform mediump
            // vec4 _Color;" has four words, its type at index 2, and gives "_Color".
            const size_t type = words.size() - 2;
            const std::string& name = words.back();
            const bool precision = type == 1 || words[1] == "lowp" || words[1] == "mediump" || words[1] == "highp";
            if (precision && words[type] == "vec4" && name.size() > 1 && name.back() == ';')
                return name.substr(0, name.size() - 1);
        }
        return std::string();
    }

    // The block, the same in both stages (explicit precisions: a fragment stage has no default).
    std::string BlockDeclaration(const std::vector<std::string>& values)
    {
        // The #ifndef lets a size defined earlier win. The fallback of 2 has to equal
        // kDeclaredInstances, from which the reflected buffer size is computed.
        std::string text = "#ifndef TRELM_RUNTIME_INSTANCING_ARRAY_SIZE\n#define TRELM_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#endif\n";
        // Appended: GCC 12 warns falsely on texts joined onto a temporary with + (ARCHITECTURE.md).
        for (const char* piece : { "struct ", kInstancingArrayName, "_Type { highp vec4 hlslcc_mtx4x4trelm_ObjectToWorldArray[4];" })
            text += piece;
        // The members follow the matrix in the order of the list; AddReflection derives their
        // offsets from that same order.
        for (const std::string& value : values)
        {
            text += " highp vec4 ";
            text += value;
            text += ";";
        }
        text += " };\n";
        for (const char* piece : { "layout(std140) uniform ", kInstancingBufferName, " { ", kInstancingArrayName, "_Type ", kInstancingArrayName,
                                   "[TRELM_RUNTIME_INSTANCING_ARRAY_SIZE]; };\n" })
            text += piece;
        return text;
    }

    // With index "trelm_InstanceID" and member "_Color" this gives the array's name followed by
    // "[trelm_InstanceID]._Color".
    std::string InstancedMember(const char* index, const std::string& member)
    {
        std::string text = kInstancingArrayName; // appended, as above
        for (const char* piece : { "[", index, "]." })
            text += piece;
        text += member;
        return text;
    }

    // Carries over the plain variant's vectors and matrices except those that moved into the
    // block, since the new text no longer declares them as uniforms, then adds the base instance
    // and the block itself.
    void AddReflection(const ShaderVariantDescription& plain, const std::vector<std::string>& values, ShaderVariantDescription& variant)
    {
        auto instanced = [&](const core::string& name) { return std::find(values.begin(), values.end(), name.c_str()) != values.end(); };
        // Ends one past the highest index in use. Dropped parameters count too, so the base
        // instance cannot collide with a kept one: indices 0 to 3 give 4.
        int32_t nextIndex = 0;
        for (const VectorParameter& vector : plain.vectors)
        {
            nextIndex = std::max(nextIndex, vector.m_Index + 1);
            if (!instanced(vector.m_Name))
                variant.vectors.push_back(vector);
        }
        for (const MatrixParameter& matrix : plain.matrices)
        {
            nextIndex = std::max(nextIndex, matrix.m_Index + 1);
            if (matrix.m_Name != "trelm_ObjectToWorld")
                variant.matrices.push_back(matrix);
        }
        VectorParameter base;
        base.m_Name = "trelm_BaseInstanceID";
        base.m_Index = nextIndex;
        base.m_Dim = 1;
        variant.vectors.push_back(base);

        StructParameter structure;
        structure.m_Name = kInstancingArrayName;
        structure.m_Index = 0;
        structure.m_ArraySize = kDeclaredInstances;
        // With two values an instance takes 64 + 2 * 16 = 96 bytes. Under std140 a struct of vec4s
        // alone needs no padding, so this is also the array's stride.
        structure.m_StructSize = kMatrixBytes + kVectorBytes * int32_t(values.size());
        MatrixParameter matrix;
        matrix.m_Name = "trelm_ObjectToWorldArray";
        matrix.m_Index = 0;
        matrix.m_RowCount = 4;
        structure.m_MatrixMembers.push_back(matrix);
        for (size_t i = 0; i < values.size(); ++i)
        {
            VectorParameter member;
            member.m_Name = values[i].c_str();
            // Offsets count from the start of the instance: the first value is at 64, the second
            // at 80.
            member.m_Index = kMatrixBytes + kVectorBytes * int32_t(i);
            member.m_Dim = 4;
            structure.m_VectorMembers.push_back(member);
        }
        ConstantBuffer& buffer = variant.constantBuffers.emplace_back();
        buffer.m_Name = kInstancingBufferName;
        // Room for the declared two instances: 192 bytes in the example of two values.
        buffer.m_Size = structure.m_StructSize * kDeclaredInstances;
        buffer.m_StructParams.push_back(structure);
    }
}

// Returns false with the reason in error, and leaves variant untouched, when the matrix or one of
// the values is not declared where it is needed.
bool MakeInstancingVariant(const ShaderVariantDescription& plain, const std::vector<std::string>& instancedValues, ShaderVariantDescription& variant,
    std::string& error)
{
    const std::vector<std::string> lines = Lines(plain.code);
    // What each stage declares: the block goes to the stages that read from it.
    bool objectToWorld = false, fragmentReads = false;
    std::set<std::string> found;
    Stage stage = Stage::kNone;
    for (const std::string& line : lines)
    {
        if (line == "#ifdef VERTEX")
            stage = Stage::kVertex;
        else if (line == "#ifdef FRAGMENT")
            stage = Stage::kFragment;
        // The matrix counts only in the vertex stage, the one place where the second pass replaces
        // it.
        objectToWorld = objectToWorld || (stage == Stage::kVertex && line == kObjectToWorldLine);
        const std::string name = Vec4UniformName(line);
        if (stage != Stage::kNone && !name.empty() && std::find(instancedValues.begin(), instancedValues.end(), name) != instancedValues.end())
        {
            found.insert(name);
            fragmentReads = fragmentReads || stage == Stage::kFragment;
        }
    }
    if (!objectToWorld)
    {
        error = "the vertex stage does not declare the object-to-world matrix";
        return false;
    }
    // One stage declaring a value is enough; it need not be in both.
    for (const std::string& value : instancedValues)
        if (found.count(value) == 0)
        {
            error = "no stage declares the float4 value " + value;
            return false;
        }

    const std::string block = BlockDeclaration(instancedValues);
    std::string code;
    stage = Stage::kNone;
    bool inMain = false;
    for (const std::string& line : lines)
    {
        if (line == "#ifdef VERTEX")
            stage = Stage::kVertex;
        else if (line == "#ifdef FRAGMENT")
            stage = Stage::kFragment;
        // The macro repeats the uniform's name as the member's name. That is sound because the
        // preprocessor does not expand a macro again inside its own expansion.
        const std::string name = Vec4UniformName(line);
        if (line == kObjectToWorldLine && stage == Stage::kVertex)
            code += "#define hlslcc_mtx4x4trelm_ObjectToWorld " + InstancedMember("trelm_InstanceID", "hlslcc_mtx4x4trelm_ObjectToWorldArray") + "\n";
        else if (!name.empty() && found.count(name) != 0 && stage != Stage::kNone)
            code += "#define " + name + " " + InstancedMember(stage == Stage::kVertex ? "trelm_InstanceID" : "vs_INSTANCEID", name) + "\n";
        else
            code += line + "\n";

        // #version has to stay ahead of all other code, so the additions go right after it. They
        // also have to come before the macros, which would otherwise rewrite the member names in
        // the struct. The fragment stage has no gl_InstanceID, so the index reaches it through a
        // varying, flat because integers cannot be interpolated.
        if (line.compare(0, 9, "#version ") == 0 && stage == Stage::kVertex)
        {
            code += block;
            // gl_InstanceID starts at 0 in each draw; the base moves it to the draw's first
            // element, so base 5 and instance 2 read element 7.
            code += "uniform highp float trelm_BaseInstanceID;\n#define trelm_InstanceID (gl_InstanceID + int(trelm_BaseInstanceID))\n";
            if (fragmentReads)
                code += "flat out highp int vs_INSTANCEID;\n";
        }
        else if (line.compare(0, 9, "#version ") == 0 && stage == Stage::kFragment && fragmentReads)
            code += block + "flat in highp int vs_INSTANCEID;\n";
        // Looks for the brace that opens the vertex main, which must be on a line of its own. The
        // index is stored right there, ahead of any early return in the body.
        inMain = inMain || (stage == Stage::kVertex && line == "void main()");
        if (inMain && line == "{")
        {
            if (fragmentReads)
                code += "    vs_INSTANCEID = trelm_InstanceID;\n";
            inMain = false;
        }
    }

    // The plain variant is still read below, so it must not be the same object as variant.
    variant = ShaderVariantDescription();
    variant.code = code.c_str();
    variant.keywords = plain.keywords;
    variant.keywords.push_back(core::string("INSTANCING_ON", kMemShader));
    variant.localKeywords = plain.localKeywords;
    variant.channels = plain.channels;
    variant.textures = plain.textures;
    variant.constantBuffers = plain.constantBuffers;
    // Comes after the constant buffers are copied, because it appends the instancing block to them
    // and the assignment would discard it.
    AddReflection(plain, instancedValues, variant);
    return true;
}
