#pragma once
// A WAV file's samples read back with libsndfile, for the tests that check a captured mix.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

namespace AudioKitTest
{
// The interleaved samples of the file at path, its format in info; none (with a failure) when it
// does not open.
inline std::vector<float> ReadWave(const std::string& path, SF_INFO* info)
{
    *info = SF_INFO();
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr)
        return {};
    std::vector<float> samples(size_t(info->frames) * size_t(info->channels));
    EXPECT_EQ(sf_readf_float(file, samples.data(), info->frames), info->frames);
    sf_close(file);
    return samples;
}
}
