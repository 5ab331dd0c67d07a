#include "platform/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
constexpr float kEpsilon = 1e-4f;
}  // namespace

void DynamicResolution::Reset(float scale) {
    *this = DynamicResolution{};
    _scale = scale;
}

bool DynamicResolution::Learnt(float top) const { return std::fabs(_overheadTop - top) < kEpsilon; }

double DynamicResolution::Share(float scale, float top) const {
    if (scale >= top - kEpsilon) return 1.0;
    const double pixels = (scale / top) * (scale / top);
    return pixels + (Learnt(top) ? _overhead : 0.0);
}

void DynamicResolution::Learn(float lower, double lowerOverTop, float top) {
    // A lower scale saves at most its pixels: a window that says otherwise was a hitch (a level
    // loading, a shader compiled) on one side and teaches nothing.
    const double raw = lowerOverTop - (lower / top) * (lower / top);
    if (raw < 0.0) return;
    const double overhead = std::min(raw, 1.0);
    if (_exploring && Learnt(top)) {
        // A second look, taken because the first said no lower scale helps: it replaces the
        // first, and once the two agree there is no need for more.
        _overheadSure = std::fabs(overhead - _overhead) <= 0.25 * std::max(_overhead, 0.05);
        _overhead = overhead;
    } else {
        if (!Learnt(top)) _overheadSure = false;
        _overhead = Learnt(top) ? 0.5 * (_overhead + overhead) : overhead;
    }
    _exploring = false;
    _overheadTop = top;
}

void DynamicResolution::Raise(float to, double ms) {
    _raisedFrom = _scale;
    _raisedFromMs = ms;
    _raisedAt = _windows;
    _changedAt = _windows;
    _scale = to;
}

float DynamicResolution::Update(double frameMs, double targetMs, float bottom, float top) {
    _scale = std::clamp(_scale, bottom, top);
    _sumMs += frameMs;
    if (++_frames < kWindow) return _scale;
    const double mean = _sumMs / _frames;
    _sumMs = 0.0;
    _frames = 0;
    ++_windows;
    const float scale = _scale;
    const bool atTop = scale >= top - kEpsilon;
    // A window at the top next to one below it: what the lower scale really saves. The top's
    // side is the median of its last three windows, so one slow window does not make the top look
    // worse than it is.
    const bool wasAtTop = _lastScale >= 0.0f && std::fabs(_lastScale - top) < kEpsilon;
    if (_lastScale >= 0.0f && std::fabs(_lastScale - scale) > kEpsilon && _lastMs > 0.0) {
        if (atTop && _lastScale < top - kEpsilon)
            Learn(_lastScale, _lastMs / mean, top);
        else if (!atTop && wasAtTop)
            Learn(scale, mean / _topMs, top);
    }
    if (atTop) {
        if (!wasAtTop) _topCount = 0;
        _topWindows[static_cast<std::size_t>(_topCount++ % 3)] = mean;
        if (_topCount == 1) {
            _topMs = mean;
        } else if (_topCount == 2) {
            _topMs = 0.5 * (_topWindows[0] + _topWindows[1]);
        } else {
            auto last = _topWindows;
            std::sort(last.begin(), last.end());
            _topMs = last[1];
        }
    }
    _lastScale = scale;
    _lastMs = mean;
    // The scale that once did not hold has held for a while now: forget it.
    if (_windows - _raisedAt == 16 && scale >= _ceiling - kEpsilon) {
        _ceiling = 2.0f;
        _ceilingWindows = 4;
    }
    const auto blocked = [&](float to) { return _windows < _ceilingUntil && to >= _ceiling - kEpsilon; };
    const bool misses = mean > targetMs;
    if (misses && _windows - _raisedAt <= 2 && mean > _raisedFromMs * 1.08) {
        // The last step up did not hold (it misses and is clearly slower than before): back to
        // where it was, and stay below it for a while, longer each time this repeats.
        _ceiling = scale;
        _ceilingUntil = _windows + _ceilingWindows;
        _ceilingWindows = std::min(_ceilingWindows * 2, 64);
        _scale = std::clamp(_raisedFrom, bottom, top);
        _raisedAt = -100;
        _changedAt = _windows;
        return _scale;
    }
    const double topMs = mean / Share(scale, top);
    if (!atTop && !blocked(top) && (topMs <= mean * 1.02 || topMs <= targetMs * 0.9)) {
        // The top is expected to fit, or to be no slower than this scale (the scale-up and the
        // work that does not shrink take what the pixels save).
        Raise(top, mean);
        return _scale;
    }
    if (misses) {
        // Aim a little under the target: the highest scale expected to get there, at most four
        // steps down; none when no lower scale is expected to be faster than this one.
        const auto expected = [&](float s) { return topMs * Share(s, top); };
        float pick = scale;
        for (float next = scale - kStep; next >= bottom - kEpsilon && next >= scale - 4.5f * kStep;
             next -= kStep) {
            if (expected(next) < mean * 0.98) pick = next;
            if (expected(next) <= targetMs * 0.9) break;
        }
        if (pick < scale && expected(std::max(bottom, pick)) < mean * 0.98) {
            _scale = std::max(bottom, pick);
            _changedAt = _windows;
        } else if (atTop && !_overheadSure && _windows - _changedAt >= 4 && scale > bottom + kEpsilon) {
            // What was learnt says no lower scale helps, but one slow window on the low side can
            // make it seem so: once more a step down as the pixels alone would pick it.
            _exploring = true;
            float next = scale - kStep;
            while (next > bottom + kEpsilon && topMs * (next / top) * (next / top) > targetMs * 0.9 &&
                   next > scale - 3.5f * kStep)
                next -= kStep;
            _scale = std::max(bottom, next);
            _changedAt = _windows;
        } else if (!atTop && _windows - _changedAt >= 4 && !blocked(top) && topMs <= mean * 1.3) {
            // Nothing lower helps: now and then a look at whether the top is as fast by now.
            Raise(top, mean);
        }
    } else if (!atTop) {
        // Once the scale has held a while, a try of the top when it might fit (or was never
        // seen next to this range's lower scales).
        const bool held = _windows - _changedAt >= 4;
        const float next = std::min(top, scale + kStep);
        if (held && !blocked(top) && (!Learnt(top) || topMs <= targetMs * 1.05))
            Raise(top, mean);
        else if (mean < targetMs * 0.8 && !blocked(next))
            Raise(next, mean);
    }
    return _scale;
}

}  // namespace Engine
