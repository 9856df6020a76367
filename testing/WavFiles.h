// Reading back what the recorded wave-out backend wrote: whole WAV files checked as a
// reader would take them, their data chunks, channel masks and samples as floats of full
// scale 1.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace dcs::wavetest {

inline std::vector<char> ReadFile(const std::filesystem::path& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

// A WAV file as a reader sees it. Valid: the RIFF size is the file's, and the data chunk,
// the last one, ends the file after its pad byte when its length is odd.
struct WavOnDisk {
    std::vector<char> Bytes;
    size_t DataStart = 0;
    uint32_t DataBytes = 0;
    uint32_t Mask = 0;  // the format's channel mask, 0 for a plain format

    explicit WavOnDisk(const std::filesystem::path& APath) : Bytes(ReadFile(APath)) {}
    uint32_t At(size_t AOffset) const
    {
        uint32_t v = 0;
        std::memcpy(&v, &Bytes[AOffset], 4);
        return v;
    }
    ::testing::AssertionResult Valid()
    {
        if (Bytes.size() < 12 || std::memcmp(Bytes.data(), "RIFF", 4) != 0 || std::memcmp(&Bytes[8], "WAVE", 4) != 0)
            return ::testing::AssertionFailure() << "no RIFF WAVE header in " << Bytes.size() << " bytes";
        if (At(4) != Bytes.size() - 8)
            return ::testing::AssertionFailure() << "RIFF size " << At(4) << " in a file of " << Bytes.size();
        for (size_t i = 12; i + 8 <= Bytes.size();) {
            const uint32_t size = At(i + 4);
            if (std::memcmp(&Bytes[i], "fmt ", 4) == 0 && size >= 40 && i + 8 + 24 <= Bytes.size())
                Mask = At(i + 8 + 20);
            if (std::memcmp(&Bytes[i], "data", 4) == 0) {
                DataStart = i + 8;
                DataBytes = size;
                if (DataStart + size + (size & 1) != Bytes.size())
                    return ::testing::AssertionFailure() << "data chunk of " << size << " bytes at " << DataStart
                                                         << " in a file of " << Bytes.size();
                if ((size & 1) && Bytes.back() != 0)
                    return ::testing::AssertionFailure() << "no pad byte after " << size << " bytes";
                return ::testing::AssertionSuccess();
            }
            i += 8 + size + (size & 1);
        }
        return ::testing::AssertionFailure() << "no data chunk";
    }
    std::vector<char> Data() const
    {
        return std::vector<char>(Bytes.begin() + long(DataStart), Bytes.begin() + long(DataStart + DataBytes));
    }
};

// The data chunk of a WAV file, and its format's channel mask (0 for a plain format). The
// file may still be being written: what its header counts of the data so far.
inline std::vector<char> WavData(const std::filesystem::path& APath, uint32_t& AMask)
{
    WavOnDisk wav(APath);
    if (!wav.Valid() && wav.DataStart == 0) {
        ADD_FAILURE() << "no data chunk in " << APath;
        return {};
    }
    AMask = wav.Mask;
    const size_t end = std::min(wav.Bytes.size(), wav.DataStart + wav.DataBytes);
    return std::vector<char>(wav.Bytes.begin() + long(wav.DataStart), wav.Bytes.begin() + long(end));
}

// Interleaved samples of ABits each as floats of full scale 1.
inline std::vector<float> Floats(const std::vector<char>& AData, unsigned ABits)
{
    std::vector<float> r;
    const size_t bytes = ABits / 8;
    for (size_t i = 0; i + bytes <= AData.size(); i += bytes) {
        int32_t v = 0;
        std::memcpy(reinterpret_cast<char*>(&v) + 4 - bytes, &AData[i], bytes);  // top bytes: sign kept
        r.push_back(float(double(v) / 2147483648.0));
    }
    return r;
}

}  // namespace dcs::wavetest
