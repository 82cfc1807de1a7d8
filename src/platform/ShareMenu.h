#pragma once
#include "GestureRecognizerDelegate.h"
#include "ShareClient.h"
#include "View.h"

// The share client's menu: a dimmed layer over the whole window with a panel
// of target tiles and a cancel button. A tap outside the panel cancels.
class ShareMenu : public View, public GestureRecognizerDelegate
{
    Q_OBJECT
public:
    ShareMenu(const ShareContent& content, int menuStyle, int orientations, const QStringList& targets,
              ShareClient::Completion completion, QWidget* parent = nullptr);

    const ShareContent& content() const { return m_content; }
    int menuStyle() const { return m_style; }
    int orientations() const { return m_orientations; }
    QStringList targets() const { return m_targets; }
    // The tile of a target (objectName = its platform name), or null.
    View* tileForTarget(const QString& platform) const;
    View* cancelButton() const { return m_cancel; }
    View* panel() const { return m_panel; }

    void chooseTarget(const QString& platform);
    void cancel();

    // Runs the caller's completion once; later calls do nothing.
    void complete(int result, const QString& serviceName, const QVariantMap& response, const ShareError& error);

    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;
    void layoutSubviews() override;

private:
    ShareContent m_content;
    int m_style;
    int m_orientations;
    QStringList m_targets;
    ShareClient::Completion m_completion;
    View* m_panel;
    View* m_title;
    View* m_cancel;
    QList<View*> m_tiles;
    bool m_done = false;
};
