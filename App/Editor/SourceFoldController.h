#pragma once

#include <functional>

// The script pane's handle on the text view's folding: the fold menu and the problems list call
// it, the text view installs what the calls do. Until a text view has installed its operations,
// and after that view is gone, the calls do nothing. Main thread only.
class SourceFoldController
{
public:
    void foldAll() const { m_foldAll(); }
    void unfoldAll() const { m_unfoldAll(); }
    // Brings the 1-based line into view.
    void reveal(int line) const { m_reveal(line); }

    // The text view's operations; each must itself do nothing once its view is gone.
    void install(std::function<void()> foldAll, std::function<void()> unfoldAll,
        std::function<void(int)> reveal);

private:
    std::function<void()> m_foldAll = [] {};
    std::function<void()> m_unfoldAll = [] {};
    std::function<void(int)> m_reveal = [](int) {};
};
