/*
 * Builds sine clips in memory as whole PCM WAV images. A ToneClip describes the tone, toneWav
 * turns it into samples and puts the header in front, and writeToneWav stores the result through
 * writeBytes. The samples are made before the header because two header fields depend on their
 * byte count.
 */
#pragma once
// Small clips written by the tests themselves: sine tones as PCM WAV bytes or files.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sb::test {

struct ToneClip {
    double seconds = 0.5;
    int frequency = 8000;
    int channels = 1;
    int bits = 16;
    double amplitude = 0.5;   // of full scale
    double hz = 440;
    double rightAmplitude = -1;  // stereo: the right channel's amplitude (default: same as left)
};

// Lowest byte first, as WAV stores its numbers: 8000 (0x1F40) in 2 bytes becomes 40 1F.
inline void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline std::vector<uint8_t> toneWav(const ToneClip& t) {
    const double pi = 3.14159265358979323846;
    size_t frames = size_t(std::lround(t.seconds * t.frequency));
    int bytesPerSample = t.bits / 8;
    std::vector<uint8_t> pcm;
    for (size_t i = 0; i < frames; ++i) {
        double s = std::sin(2 * pi * t.hz * double(i) / t.frequency);
        for (int c = 0; c < t.channels; ++c) {
            // A right amplitude of 0 silences that channel, while a negative one falls back to the
            // shared amplitude.
            double a = (c == 1 && t.rightAmplitude >= 0) ? t.rightAmplitude : t.amplitude;
            double v = s * a;
            // 16-bit samples are signed: -0.5 rounds to -16384 and is stored as 0xC000. The other
            // branch writes one unsigned byte centred on 128.
            if (t.bits == 16) putLe(pcm, uint32_t(uint16_t(int16_t(std::lround(v * 32767)))), 2);
            else pcm.push_back(uint8_t(std::lround(128 + v * 127)));
        }
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size does not count its own first 8 bytes, so the 44-byte header adds 36.
    putLe(out, uint32_t(36 + pcm.size()), 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, uint32_t(t.channels), 2);
    putLe(out, uint32_t(t.frequency), 4);
    putLe(out, uint32_t(t.frequency * t.channels * bytesPerSample), 4);
    putLe(out, uint32_t(t.channels * bytesPerSample), 2);
    putLe(out, uint32_t(t.bits), 2);
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    putLe(out, uint32_t(pcm.size()), 4);
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeToneWav(const std::filesystem::path& file, const ToneClip& t) { writeBytes(file, toneWav(t)); }

}  // namespace sb::test
