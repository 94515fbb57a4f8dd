/*
 * Turns the bytes of a WAV or OGG Vorbis file into a clip of interleaved 16-bit samples. The asset
 * loader at the end reads the file and hands its bytes to decode, which picks a decoder by the
 * leading tag. Both decoders accept one or two channels and the same range of sample rates, and
 * refuse a file without samples. A failure gives a null pointer with the reason in the error
 * string.
 */
#include "engine/audio/AudioClip.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/core/Files.h"
#include "engine/data/Assets.h"

namespace sb {

namespace {

constexpr int kMaxFrequency = 384000;

// Put together byte by byte, so it works on any host byte order and at odd addresses. The caller
// must make sure the bytes are there.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The length is checked before comparing, so a file shorter than the tag is simply no match.
bool startsWith(const std::vector<uint8_t>& bytes, size_t at, const char* tag) {
    size_t n = std::strlen(tag);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, tag, n) == 0;
}

}  // namespace

AudioClip::AudioClip(int frequency, int channels, std::vector<int16_t> samples)
    : frequency_(frequency), channels_(channels), samples_(std::move(samples)) {}

std::string AudioClip::name() const { return path.empty() ? std::string("(clip made in code)") : path; }

// The content decides, not the file's extension.
std::shared_ptr<AudioClip> AudioClip::decode(const std::vector<uint8_t>& bytes, std::string& error) {
    if (startsWith(bytes, 0, "RIFF")) return decodeWav(bytes, error);
    if (startsWith(bytes, 0, "OggS")) return decodeOgg(bytes, error);
    error = "not a WAV or OGG file";
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::decodeWav(const std::vector<uint8_t>& bytes, std::string& error) {
    if (!startsWith(bytes, 0, "RIFF") || !startsWith(bytes, 8, "WAVE")) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return nullptr;
    }
    int channels = 0, bits = 0, blockAlign = 0;
    uint32_t frequency = 0;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;

    size_t at = 12;
    // Walks the chunks in whatever order they come, needing 8 bytes for each tag and size. Unknown
    // chunks are stepped over.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        uint32_t size = le32(chunk + 4);
        size_t available = bytes.size() - (at + 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // All 16 bytes of the basic format must be in the file before any field is read.
            if (size < 16 || size > available) {
                error = "WAV format chunk is truncated";
                return nullptr;
            }
            const uint8_t* f = chunk + 8;
            uint16_t tag = le16(f);
            channels = le16(f + 2);
            frequency = le32(f + 4);
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its GUID.
            if (tag == 0xFFFE && size >= 40) tag = le16(f + 24);
            if (tag != 1) {
                error = "WAV data is not PCM (format " + std::to_string(tag) + ")";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // Writers that stream leave the size open; take what the file holds.
            dataSize = std::min<size_t>(size, available);
        }
        // A chunk that claims more than the file holds is the last one; a data chunk cut short
        // this way has already been taken.
        if (size > available) break;
        // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFormat) {
        error = "WAV file has no format chunk";
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        error = "WAV file has " + std::to_string(channels) + " channels (1 or 2 are played)";
        return nullptr;
    }
    if (bits != 8 && bits != 16) {
        error = "WAV file has " + std::to_string(bits) + "-bit samples (8 or 16 are played)";
        return nullptr;
    }
    if (frequency == 0 || frequency > uint32_t(kMaxFrequency)) {
        error = "WAV sample rate " + std::to_string(frequency) + " is out of range";
        return nullptr;
    }
    // For 16-bit stereo this must be 2 * 16 / 8 = 4. Passing it also means the division below is
    // not by zero.
    if (blockAlign != channels * bits / 8) {
        error = "WAV block size " + std::to_string(blockAlign) + " does not match its channels and sample size";
        return nullptr;
    }
    if (!data) {
        error = "WAV file has no data chunk";
        return nullptr;
    }
    // Rounds down, so an incomplete last frame is dropped: 10 bytes in blocks of 4 give 2 frames.
    size_t frames = dataSize / size_t(blockAlign);
    if (frames == 0) {
        error = "WAV file has no samples";
        return nullptr;
    }
    std::vector<int16_t> samples(frames * size_t(channels));
    // Both depths end up as signed 16-bit. An 8-bit 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    if (bits == 16) {
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(le16(data + 2 * i));
    } else {
        // 8-bit WAV samples are unsigned with 128 as silence.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((int(data[i]) - 128) * 256);
    }
    return std::make_shared<AudioClip>(int(frequency), channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::decodeOgg(const std::vector<uint8_t>& bytes, std::string& error) {
    // The decoder takes the length as an int, so a larger size would not survive the cast.
    if (bytes.size() > size_t(INT32_MAX)) {
        error = "OGG file too large";
        return nullptr;
    }
    int channels = 0, frequency = 0;
    short* output = nullptr;
    // Returns the frames per channel, negative on failure, and allocates the output with malloc.
    int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &frequency, &output);
    if (frames < 0 || !output) {
        if (output) std::free(output);
        error = "cannot decode OGG Vorbis data";
        return nullptr;
    }
    // From here on each return frees the decoder's buffer, the refusals below included.
    std::unique_ptr<short, decltype(&std::free)> owned(output, &std::free);
    if (channels != 1 && channels != 2) {
        error = "OGG file has " + std::to_string(channels) + " channels (1 or 2 are played)";
        return nullptr;
    }
    if (frequency <= 0 || frequency > kMaxFrequency) {
        error = "OGG sample rate " + std::to_string(frequency) + " is out of range";
        return nullptr;
    }
    if (frames == 0) {
        error = "OGG file has no samples";
        return nullptr;
    }
    // The count is frames times channels, since the samples are interleaved; the clip gets its own
    // copy.
    std::vector<int16_t> samples(output, output + size_t(frames) * size_t(channels));
    return std::make_shared<AudioClip>(frequency, channels, std::move(samples));
}

static AssetLoaderRegistration<AudioClip> clipLoader([](const std::string& fullPath, std::string& error)
                                                         -> std::shared_ptr<Resource> {
    std::string text;
    if (error = files::read(fullPath, text, files::kMaxMediaBytes); !error.empty()) return nullptr;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    return AudioClip::decode(bytes, error);
});

}  // namespace sb
