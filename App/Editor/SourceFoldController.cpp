/*
 * Replaces all three operations together; each must be callable, since the calls invoke them
 * unchecked.
 */
#include "App/Editor/SourceFoldController.h"

void SourceFoldController::install(
    std::function<void()> foldAll, std::function<void()> unfoldAll, std::function<void(int)> reveal)
{
    m_foldAll = std::move(foldAll);
    m_unfoldAll = std::move(unfoldAll);
    m_reveal = std::move(reveal);
}
