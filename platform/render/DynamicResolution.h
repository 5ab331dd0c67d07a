#pragma once

namespace Engine {

/// Chooses the 3D view's render scale from how long frames take, to hold a frame-time target.
/// It looks at the mean of a window of frames, never at one frame; it steps down at once when
/// the window misses the target (by about as much as the pixels cost: frame time goes with the
/// square of the scale) and up one small step when the window is well within it. A step up that
/// the next windows cannot hold marks that scale as too high for a while, longer each time it
/// happens again, so the scale settles instead of swinging between two values.
class DynamicResolution {
public:
    /// Frames per window.
    static constexpr int kWindow = 30;
    /// Scales are multiples of this.
    static constexpr float kStep = 0.05f;

    /// Starts over at `scale` (the top of the range when it was off).
    void Reset(float scale);
    /// Counts one frame that took `frameMs` of work; returns the scale for the next frame,
    /// within [bottom, top].
    float Update(double frameMs, double targetMs, float bottom, float top);
    float Scale() const { return _scale; }

private:
    float _scale = 1.0f;
    double _sumMs = 0.0;
    int _frames = 0;
    long _windows = 0;
    long _raisedAt = -100;  // the window at which the scale last went up
    float _ceiling = 2.0f;  // a scale that did not hold; not tried again before _ceilingUntil
    long _ceilingUntil = 0;
    int _ceilingWindows = 4;
};

}  // namespace Engine
