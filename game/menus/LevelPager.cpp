/*
 * Shows level buttons a page at a time. When the component is enabled, the stored unlocked level
 * picks the page to open; NextPage and PreviousPage then move the shared page index by one. All
 * three finish in Redraw, which derives the visible page, the arrows and the label from that
 * index.
 */
#include "game/menus/LevelPager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Node.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace Harnvik {

void LevelPager::Reflect(Engine::TypeBuilder<LevelPager>& t) {
    t.Field("_pages", &LevelPager::_pages)
        .Field("_previousButton", &LevelPager::_previousButton)
        .Field("_nextButton", &LevelPager::_nextButton)
        .Field("_pageText", &LevelPager::_pageText)
        .Field("_click", &LevelPager::_click)
        .Field("_levelsPerPage", &LevelPager::_levelsPerPage)
        .State("_currentPage", &LevelPager::_currentPage)
        .Method("NextPage", &LevelPager::NextPage)
        .Method("PreviousPage", &LevelPager::PreviousPage);
}

void LevelPager::OnEnable() {
    const std::string unlocked = Engine::PlayerPrefs::GetString("UnlockedLevel", "1");
    int highest = 1;
    // Text that does not start with a number leaves highest at 1, which opens the first page.
    std::from_chars(unlocked.data(), unlocked.data() + unlocked.size(), highest);
    const int pages = static_cast<int>(_pages.size());
    // Both checks protect the next line: zero levels per page would divide by zero, and no pages
    // would give clamp an upper bound below its lower one.
    if (pages == 0 || _levelsPerPage <= 0) return;
    // Levels count from 1 and pages from 0. With 20 per page, level 20 gives 19 / 20 = page 0 and
    // level 21 gives 20 / 20 = page 1.
    _currentPage = std::clamp((highest - 1) / _levelsPerPage, 0, pages - 1);
    Redraw();
}

void LevelPager::NextPage() {
    if (_click) _click->Play();
    // The index stops at the last page instead of wrapping.
    if (_currentPage + 1 < static_cast<int>(_pages.size())) ++_currentPage;
    Redraw();
}

void LevelPager::PreviousPage() {
    if (_click) _click->Play();
    if (_currentPage > 0) --_currentPage;
    Redraw();
}

void LevelPager::Redraw() {
    const int pages = static_cast<int>(_pages.size());
    for (int i = 0; i < pages; ++i)
        if (_pages[static_cast<std::size_t>(i)])
            _pages[static_cast<std::size_t>(i)]->SetActive(i == _currentPage);
    if (_previousButton) _previousButton->SetActive(_currentPage > 0);
    if (_nextButton) _nextButton->SetActive(_currentPage + 1 < pages);
    if (_pageText) {
        // Page index 1 with 20 per page gives first = 21, so the label reads "Levels 21-40".
        const int first = _currentPage * _levelsPerPage + 1;
        _pageText->text =
            "Levels " + std::to_string(first) + "-" + std::to_string(first + _levelsPerPage - 1);
    }
}

}  // namespace Harnvik
