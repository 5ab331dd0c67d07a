#pragma once

// Engine-internal: game pads through SDL's game-controller layer. Gameplay never includes this
// header; it reads pads through Input.

#include <memory>
#include <string>

#include "platform/core/World.h"

namespace Engine {

/// Opens the game pads of a windowed run as they are plugged in and turns their SDL events into
/// pad InputEvents. Every connected pad drives the one logical pad gameplay reads: a button is
/// held while any pad holds it; an axis is where the pad that moved it last put it. A pad that
/// is unplugged lets go of its buttons and centres its axes. Main thread only.
class SdlPadService : public EngineService {
public:
    /// Starts SDL's game-controller layer and loads the bundled mappings, then the player's own
    /// (whose lines win for the same pad). A missing player file is normal and silent; every other
    /// problem is one error line, and pads still work with SDL's built-in mappings.
    SdlPadService(const std::string& bundledMappings, const std::string& userMappings);
    ~SdlPadService() override;
    SdlPadService(const SdlPadService&) = delete;
    SdlPadService& operator=(const SdlPadService&) = delete;

    /// The pad service of the current world, or nullptr (headless runs have none).
    static SdlPadService* Current();

    /// Checks a mapping file line by line (PadMappingFile) and hands it to SDL. Returns the number
    /// of mappings SDL took; -1 with one error line when the file cannot be read or is too large;
    /// 0 without a word when `optional` and the file does not exist.
    static int LoadMappings(const std::string& path, bool optional);

    /// Takes one `SDL_Event` (opaque, as FeedSdlEvent); returns true when it was a pad event.
    /// Events of a pad not seen being added count as a new pad.
    bool Feed(const void* sdlEvent);

    /// Focus lost: the input state lets go of everything (ReleaseAll), so the pads' own record of
    /// held buttons and moved axes starts over, and the next press of a button counts.
    void ForgetHeld();

    /// Pads connected now.
    int Connected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
