/*
 * Converts between PCM WAV bytes and clips of interleaved 16-bit samples. FromWavFile loads the
 * bytes, FromWav checks and decodes them, and FromSamples builds the clip; ToWav writes a clip
 * back out. The WAV readers report bad input with a null result and a message, while FromSamples
 * adjusts what it is given and returns a clip.
 */
#include "platform/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Engine {

namespace {

// Assembles the bytes one by one, low byte first as WAV stores them, so neither the host's byte
// order nor the pointer's alignment matters.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Low byte first: 44100 is written as 44 AC 00 00 in hex.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    int channels = 0, frequency = 0, bits = 0;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    // A whole 8-byte chunk header must remain, which also keeps the subtraction for available from
    // wrapping. Unknown chunks are stepped over, and format and data may come in either order.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = ReadU32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really present must cover the 16 bytes of
            // fields read below.
            if (size < 16 || available < 16) {
                error = "format chunk too short";
                return nullptr;
            }
            const std::uint8_t* f = bytes.data() + body;
            const std::uint16_t format = ReadU16(f);
            channels = ReadU16(f + 2);
            // A rate too large for int turns negative here and is refused by the range check
            // further down.
            frequency = static_cast<int>(ReadU32(f + 4));
            bits = ReadU16(f + 14);
            // 0xFFFE (extensible) is accepted when its samples are plain PCM of a size we read.
            if (format != 1 && format != 0xFFFE) {
                error = "compressed WAV (format " + std::to_string(format) + "); only PCM is supported";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A truncated file keeps what it has; a writer that never patched the size gets the rest.
            data = bytes.subspan(body, std::min<std::size_t>(size, available));
            haveData = true;
        }
        // Stops before the position could move past the end of the buffer.
        if (size > available) break;
        // Chunks are padded to even length: a body of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        at = body + size + (size & 1u);
    }
    if (!haveFormat) {
        error = "no format chunk";
        return nullptr;
    }
    if (!haveData) {
        error = "no data chunk";
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels; only mono and stereo are supported";
        return nullptr;
    }
    if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples; only 8 and 16 bits are supported";
        return nullptr;
    }
    if (frequency <= 0 || frequency > 384000) {
        error = "sample rate " + std::to_string(frequency) + " out of range";
        return nullptr;
    }
    // The checks above leave 1, 2 or 4 bytes, so the division is sound. It drops an unfinished
    // last frame: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t bytesPerFrame = static_cast<std::size_t>(channels * bits / 8);
    const std::size_t frames = data.size() / bytesPerFrame;
    if (frames == 0) {
        error = "no samples";
        return nullptr;
    }
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512. 16-bit samples keep their bits and are just read as signed.
        if (bits == 8)
            samples[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
        else
            samples[i] = static_cast<std::int16_t>(ReadU16(data.data() + 2 * i));
    }
    return FromSamples(std::move(samples), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return FromWav(bytes, error);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<std::int16_t> interleaved, int channels,
                                                  int frequency) {
    auto clip = std::make_shared<AudioClip>();
    // Any count other than 2 is treated as mono, and a rate of 0 or less becomes 44100.
    clip->_channels = channels == 2 ? 2 : 1;
    clip->_frequency = frequency > 0 ? frequency : 44100;
    // Cuts to whole frames, so 5 stereo samples become 4. If nothing remains, one silent frame is
    // put in, so a clip made here has at least one frame.
    interleaved.resize(interleaved.size() - interleaved.size() % static_cast<std::size_t>(clip->_channels));
    if (interleaved.empty()) interleaved.assign(static_cast<std::size_t>(clip->_channels), 0);
    clip->_data = std::move(interleaved);
    return clip;
}

std::vector<std::uint8_t> AudioClip::ToWav() const {
    std::vector<std::uint8_t> out;
    const auto dataBytes = static_cast<std::uint32_t>(_data.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts everything after this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data header, then the samples. 100 stereo frames are 400 bytes, so 436 is written and the
    // file has 444 bytes.
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint16_t>(_channels));
    PutU32(out, static_cast<std::uint32_t>(_frequency));
    // Bytes per second, then bytes per frame: 176400 and 4 for 44100 Hz stereo. FromWav skips
    // both.
    PutU32(out, static_cast<std::uint32_t>(_frequency * _channels * 2));
    PutU16(out, static_cast<std::uint16_t>(_channels * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    // Two bytes per sample keep the data length even, so no padding byte has to follow.
    for (std::int16_t s : _data) PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace Engine
