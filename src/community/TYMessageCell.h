#pragma once
#include "TableViewCell.h"

class Label;
class TYStaticTextView;

// One push notice: its text, whose web links can be tapped, over its date.
class TYMessageCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit TYMessageCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                           QWidget* parent = nullptr);

    TYStaticTextView* msgBody() const { return m_msgBody; }
    Label* msgDateLabel() const { return m_msgDateLabel; }

private:
    TYStaticTextView* m_msgBody;
    Label* m_msgDateLabel;
};
