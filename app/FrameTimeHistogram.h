#pragma once

#include <array>
#include <cstdint>

namespace Harnvik {

/// The frame times of a run for its summary line, in fixed memory however long the run: 0.01 ms
/// buckets up to 100 ms, 1 ms buckets up to 10 s, one bucket above. The median is its bucket's
/// middle (within 0.005 ms below 100 ms); the worst frame is kept exactly.
class FrameTimeHistogram {
public:
    /// Counts one frame of `ms` milliseconds (negative counts as 0).
    void Add(double ms);
    /// Frames counted.
    std::uint64_t Count() const { return _count; }
    /// The median frame time in milliseconds; 0 when nothing was counted.
    double Median() const;
    /// The longest frame in milliseconds; 0 when nothing was counted.
    double Worst() const { return _worst; }

private:
    static constexpr int kFine = 10000;   // 0.01 ms each, to 100 ms
    static constexpr int kCoarse = 9900;  // 1 ms each, to 10 s
    std::array<std::uint32_t, kFine + kCoarse + 1> _buckets{};
    std::uint64_t _count = 0;
    double _worst = 0.0;
};

}  // namespace Harnvik
