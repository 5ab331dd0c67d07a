#include "app/FrameTimeHistogram.h"

#include <algorithm>
#include <cmath>

namespace Harnvik {

void FrameTimeHistogram::Add(double ms) {
    if (!(ms > 0.0)) ms = 0.0;
    int bucket = 0;
    if (ms < 100.0)
        bucket = std::min(static_cast<int>(ms * 100.0), kFine - 1);
    else if (ms < 10000.0)
        bucket = kFine + std::min(static_cast<int>(ms - 100.0), kCoarse - 1);
    else
        bucket = kFine + kCoarse;
    // A bucket saturates rather than wraps; four billion frames is over two years at 60 fps.
    if (_buckets[static_cast<std::size_t>(bucket)] != UINT32_MAX)
        ++_buckets[static_cast<std::size_t>(bucket)];
    ++_count;
    _worst = std::max(_worst, ms);
}

double FrameTimeHistogram::Median() const {
    if (_count == 0) return 0.0;
    // The upper median, as nth_element at size/2 gives.
    const std::uint64_t rank = _count / 2;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < _buckets.size(); ++i) {
        seen += _buckets[i];
        if (seen <= rank) continue;
        const int b = static_cast<int>(i);
        if (b < kFine) return std::min((b + 0.5) / 100.0, _worst);
        if (b < kFine + kCoarse) return std::min(100.0 + (b - kFine) + 0.5, _worst);
        return _worst;
    }
    return _worst;
}

}  // namespace Harnvik
