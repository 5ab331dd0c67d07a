#include "platform/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void DynamicResolution::Reset(float scale) {
    *this = DynamicResolution{};
    _scale = scale;
}

float DynamicResolution::Update(double frameMs, double targetMs, float bottom, float top) {
    _scale = std::clamp(_scale, bottom, top);
    _sumMs += frameMs;
    if (++_frames < kWindow) return _scale;
    const double mean = _sumMs / _frames;
    _sumMs = 0.0;
    _frames = 0;
    ++_windows;
    // The scale that once did not hold has held for a while now: forget it.
    if (_windows - _raisedAt == 16 && _scale >= _ceiling - 1e-4f) {
        _ceiling = 2.0f;
        _ceilingWindows = 4;
    }
    if (mean > targetMs * 1.05) {
        if (_windows - _raisedAt <= 2) {
            // The last step up did not hold: back to where it was, and stay below it for a
            // while, longer each time this repeats.
            _ceiling = _scale;
            _ceilingUntil = _windows + _ceilingWindows;
            _ceilingWindows = std::min(_ceilingWindows * 2, 64);
            _scale = std::max(bottom, _scale - kStep);
            return _scale;
        }
        // Aim a little under the target, at least one step and at most four at a time.
        const auto wanted = static_cast<float>(_scale * std::sqrt(targetMs * 0.9 / mean));
        const float next = std::floor(wanted / kStep + 1e-3f) * kStep;
        _scale = std::max(bottom, std::clamp(next, _scale - 4.0f * kStep, _scale - kStep));
    } else if (mean < targetMs * 0.8 && _scale < top) {
        const float next = std::min(top, _scale + kStep);
        const bool blocked = _windows < _ceilingUntil && next >= _ceiling - 1e-4f;
        if (!blocked) {
            _scale = next;
            _raisedAt = _windows;
        }
    }
    return _scale;
}

}  // namespace Engine
