#pragma once

#include <string>
#include <string_view>

namespace Engine {

/// The video-ad service: initialised once with a game identifier, it has a video ready for its
/// default placement some seconds later, shows it full screen until the player closes it, and
/// readies the next one. Unsupported (never ready) while ads are switched off. Main thread only.
class VideoAds {
public:
    static bool IsSupported();
    static bool IsInitialized();
    static void Initialize(const std::string& gameId, bool testMode);
    /// A video is ready for the placement ("" is the default placement).
    static bool IsReady(std::string_view placement = "");
    /// Shows the ready video; does nothing when none is ready.
    static void Show(std::string_view placement = "");
    static bool IsShowing();
    /// The player closed the video.
    static void Close();
    static int ShowCount();
    static const std::string& GameId();
    static bool TestMode();

    /// The ad service's frame: time toward the next ready video.
    static void Tick(float seconds, float readySeconds);
    /// Back to uninitialised, nothing ready or showing.
    static void ResetForTests();
};

}  // namespace Engine
