#pragma once
#include "Label.h"
#include "RGRadialProgressView.h"
#include "TableViewCell.h"

#include <QPointer>
#include <QSharedPointer>

class ImageView;
class RGRadialProgressTheme;

// One portfolio of the public list, 100 points high: its return as a ring at
// the left, and a card with its name, description and age in days.
class TYPFCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 100;

    explicit TYPFCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    Label* pfNameLabel() const { return m_pfNameLabel; }
    Label* pfDescLabel() const { return m_pfDescLabel; }
    Label* pfDaysLabel() const { return m_pfDaysLabel; }
    RGRadialProgressTheme* theme() const { return m_theme.data(); }
    RGRadialProgressView* radicalProgress() const { return m_radicalProgress; }

private:
    QPointer<Label> m_pfNameLabel;
    QPointer<Label> m_pfDescLabel;
    QPointer<Label> m_pfDaysLabel;
    QSharedPointer<RGRadialProgressTheme> m_theme;
    QPointer<RGRadialProgressView> m_radicalProgress;
};
