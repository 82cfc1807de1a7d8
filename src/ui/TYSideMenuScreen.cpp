/*
 * Keeps a callback supplied from outside and runs it when the menu button's action fires.
 */
#include "TYSideMenuScreen.h"

TYSideMenuScreen::TYSideMenuScreen(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYSideMenuScreen::setRevealBlock(std::function<void()> block)
{
    m_revealBlock = std::move(block);
}

void TYSideMenuScreen::showRevealController()
{
    // Calling an empty std::function throws std::bad_function_call, so without a block the tap
    // does nothing.
    if (m_revealBlock)
        m_revealBlock();
}
