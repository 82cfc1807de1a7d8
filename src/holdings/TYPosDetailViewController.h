#pragma once
#include "TYPositionEntity.h"
#include "ViewController.h"

class View;

// The screen of one holding. For now it keeps what its opener hands it and
// offers the way back; its pages come with their own work.
class TYPosDetailViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYPosDetailViewController(const QString& nibName = QStringLiteral("TYPosDetailViewController"),
                                       QObject* parent = nullptr);

    TYPositionEntity position() const { return m_position; }
    void setPosition(const TYPositionEntity& position) { m_position = position; }
    bool isCurrentPosition() const { return m_isCurrentPosition; }
    void setIsCurrentPosition(bool current) { m_isCurrentPosition = current; }

    void viewDidLoad() override;
    Q_INVOKABLE void handleBackButtonTapped();
    // The market page reports here when its first chart load has ended:
    // every overlay of the given view goes.
    virtual void viewHideHud(View* view);

private:
    TYPositionEntity m_position;
    bool m_isCurrentPosition = false;
};
