#pragma once

#include <array>

namespace Engine {

/// Chooses the 3D view's render scale from how long frames take, to hold a frame-time target.
/// It looks at the mean of a window of frames, never at one frame. Its model: a window at a lower
/// scale takes the top's time times the pixels' share (the square of the scale) plus an overhead,
/// the scale-up that the top does not need and the work that does not shrink with the pixels.
/// The overhead is learnt from windows on either side of a change to or from the top (until then
/// it is taken as none, and the top is tried once the scale has held a while).
/// It steps down at once when a window misses the target, to the highest scale expected to fit,
/// and not when no lower scale is expected to be faster (after a second look, as one slow window
/// can make it seem so); it goes back to the top when that is expected to fit or to be no
/// slower, tries the top now and then when it might fit, and steps up one small step when a
/// window is well within the target. A step up that the next windows cannot hold (they miss and
/// are clearly slower than before) marks that scale as too high for a while, longer each time it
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
    /// A window's time at `scale` as a share of the top's, by the model.
    double Share(float scale, float top) const;
    /// Whether the overhead was learnt for this top.
    bool Learnt(float top) const;
    void Learn(float lower, double lowerOverTop, float top);
    void Raise(float to, double ms);

    float _scale = 1.0f;
    double _sumMs = 0.0;
    int _frames = 0;
    long _windows = 0;
    float _lastScale = -1.0f;  // the scale and mean of the window before
    double _lastMs = 0.0;
    std::array<double, 3> _topWindows{};  // the last windows in a row at the top
    int _topCount = 0;
    double _topMs = 0.0;         // their median
    double _overhead = 0.0;      // of a lower scale, as a share of the top's time
    float _overheadTop = -1.0f;  // the top it was learnt for
    bool _overheadSure = false;  // a second look agreed with it
    bool _exploring = false;     // the scale went down for that second look
    long _changedAt = 0;         // the window at which the scale last changed
    long _raisedAt = -100;       // the window at which the scale last went up
    float _raisedFrom = 0.0f;
    double _raisedFromMs = 0.0;
    float _ceiling = 2.0f;  // a scale that did not hold; not tried again before _ceilingUntil
    long _ceilingUntil = 0;
    int _ceilingWindows = 4;
};

}  // namespace Engine
