#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class AudioSource;
class Node;
class Text;
}  // namespace Engine

namespace Harnvik {

/// Shows the level buttons one page at a time, so sixty buttons stay large enough to read and
/// press. Opens on the page that holds the highest unlocked level.
class LevelPager : public Engine::Component {
public:
    /// Page nodes, each holding a block of level buttons, in level order.
    std::vector<Engine::Ref<Engine::Node>> _pages;
    Engine::Ref<Engine::Node> _previousButton;
    Engine::Ref<Engine::Node> _nextButton;
    /// "Levels 1-20", from the page's first and last button.
    Engine::Ref<Engine::Text> _pageText;
    Engine::Ref<Engine::AudioSource> _click;
    /// Buttons on each page; with "UnlockedLevel" decides the page shown first.
    int _levelsPerPage = 20;
    int _currentPage = 0;

    static void Reflect(Engine::TypeBuilder<LevelPager>& t);

    void NextPage();
    void PreviousPage();

protected:
    void OnEnable() override;

private:
    void Redraw();
};

}  // namespace Harnvik
