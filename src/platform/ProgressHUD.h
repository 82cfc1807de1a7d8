#pragma once
#include "View.h"

#include <QPointer>

class ActivityIndicator;
class Label;

// The progress overlay: a dark box in the middle of its view with a spinner,
// a custom view (a check mark) or text only, optionally dimming the view
// around it. While the keyboard is up the box is in the middle of the part
// of the view above it. It covers the whole view and takes its touches until hidden.
// Mode, texts and dimming may change while it is shown.
class ProgressHUD : public View
{
    Q_OBJECT
public:
    enum Mode { Indeterminate = 0, CustomView = 3, Text = 4 };

    explicit ProgressHUD(View* view);

    static ProgressHUD* showHUDAddedTo(View* view, bool animated);
    // Hides the newest overlay of view that is not already going; false when none.
    static bool hideHUDForView(View* view, bool animated);
    // Hides every overlay of view; how many there were.
    static int hideAllHUDsForView(View* view, bool animated);
    // The newest shown overlay of view, or null.
    static ProgressHUD* HUDForView(View* view);
    static QList<ProgressHUD*> allHUDsForView(View* view);

    int mode() const { return m_mode; }
    void setMode(int mode);
    QString labelText() const;
    void setLabelText(const QString& text);
    QString detailsLabelText() const;
    void setDetailsLabelText(const QString& text);
    bool dimBackground() const { return m_dim; }
    void setDimBackground(bool dim);
    View* customView() const { return m_custom; }
    // Takes ownership; shown in mode CustomView.
    void setCustomView(View* view);
    Label* label() const { return m_label; }
    QRectF boxFrame() const { return m_box; }
    bool isHiding() const { return m_hiding; }

    void show(bool animated);
    void hide(bool animated);
    // After the given clock seconds; dropped if the overlay is gone by then.
    void hide(bool animated, double afterDelay);

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;

signals:
    void wasHidden();

protected:
    void draw(QPainter& painter) override;

private:
    void done();
    // The part of the overlay that the keyboard leaves uncovered.
    QRectF openArea() const;

    int m_mode = Indeterminate;
    bool m_dim = false;
    bool m_hiding = false;
    ActivityIndicator* m_indicator;
    Label* m_label;
    Label* m_details;
    QPointer<View> m_custom;
    QRectF m_box;
};
