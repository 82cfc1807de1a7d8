#pragma once
#include "ViewController.h"

#include <functional>

// What every screen behind a side-menu row offers the side-menu builder: it
// is made with its interface-file name, keeps the builder's reveal block and
// runs it when its side-menu bar button is tapped.
class TYSideMenuScreen : public ViewController
{
    Q_OBJECT
public:
    explicit TYSideMenuScreen(const QString& nibName, QObject* parent = nullptr);

    std::function<void()> revealBlock() const { return m_revealBlock; }
    void setRevealBlock(std::function<void()> block);
    // The action of the side-menu bar button.
    Q_INVOKABLE void showRevealController();

private:
    std::function<void()> m_revealBlock;
};
