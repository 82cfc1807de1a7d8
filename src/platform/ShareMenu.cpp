/*
 * Builds the share panel, places it along the bottom of the window and routes taps. A tile leads
 * through chooseTarget() to ShareClient::finish(), while the cancel button and a tap on the dimmed
 * area lead through cancel() to ShareClient::cancel(). Both come back to complete(), which takes
 * the menu off the screen and runs the caller's completion. m_done is the shared guard: once it is
 * set, all three entry points do nothing.
 */
#include "ShareMenu.h"

#include "Button.h"
#include "Color.h"
#include "Label.h"
#include "TapGestureRecognizer.h"
#include "Touch.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr double kTileWidth = 75;
constexpr double kTileHeight = 76;
constexpr double kTitleHeight = 36;
// Holds the 40-high cancel button with 8 above and 8 below, as layoutSubviews() places it.
constexpr double kCancelArea = 56;

// How a target's badge looks. The platform must match the id in the share client's table; a target
// without an entry here is still drawn, with a fallback badge.
struct Look
{
    const char* platform;
    const char* glyph;
    QColor color;
};
const Look kLooks[] = {
    {"sinaweibo", "微", QColor(226, 38, 48)},   {"qqweibo", "腾", QColor(0, 150, 220)},
    {"qqdenglu", "Q", QColor(250, 180, 20)},    {"kaixin", "开", QColor(214, 80, 40)},
    {"renren", "人", QColor(0, 94, 172)},       {"weixin_session", "信", QColor(26, 173, 25)},
    {"weixin_timeline", "圈", QColor(80, 160, 60)}, {"qqfriend", "友", QColor(18, 160, 230)},
    {"email", "@", QColor(110, 120, 135)},      {"sms", "短", QColor(70, 190, 90)},
};

// A round badge with a glyph and the target's name under it.
class ShareTile : public View
{
public:
    ShareTile(const QString& platform, QWidget* parent)
        : View(QRectF(), parent)
        , m_platform(platform)
    {
        // tileForTarget() finds the tile by this name.
        setObjectName(platform);
    }

protected:
    void draw(QPainter& p) override
    {
        QColor color(120, 120, 120);
        // Fallback for an id without a look: "foo" would get a grey badge with "F".
        QString glyph = m_platform.left(1).toUpper();
        for (const Look& l : kLooks)
            if (m_platform == QLatin1String(l.platform)) {
                color = l.color;
                glyph = QString::fromUtf8(l.glyph);
            }
        // In a tile 75 wide the circle spans 15.5 to 59.5 across and 6 to 50 down, leaving the
        // name its strip from 54 to 72.
        const QRectF badge(bounds().width() / 2 - 22, 6, 44, 44);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.setFont(Label::systemFont(20, true));
        p.drawText(badge, Qt::AlignCenter, glyph);
        p.setPen(Color::lightText());
        p.setFont(Label::systemFont(11));
        p.drawText(QRectF(0, 54, bounds().width(), 18), Qt::AlignCenter, ShareClient::displayName(m_platform));
    }

private:
    QString m_platform;
};
} // namespace

ShareMenu::ShareMenu(const ShareContent& content, int menuStyle, int orientations, const QStringList& targets,
                     ShareClient::Completion completion, QWidget* parent)
    : View(QRectF(), parent)
    , m_content(content)
    , m_style(menuStyle)
    , m_orientations(orientations)
    , m_targets(targets)
    , m_completion(std::move(completion))
{
    setBackgroundColor(QColor(0, 0, 0, 110));
    m_panel = new View(QRectF(), nullptr);
    m_panel->setBackgroundColor(QColor(36, 36, 36));
    addSubview(m_panel);

    // The title, tiles and button start without a usable width; layoutSubviews() gives them their
    // frames.
    auto* title = new Label(QRectF(0, 0, 0, kTitleHeight));
    title->setObjectName(QStringLiteral("shareTitle"));
    title->setText(QStringLiteral("分享到"));
    title->setFont(Label::systemFont(15, true));
    title->setTextColor(Color::lightText());
    title->setTextAlignment(Qt::AlignHCenter);
    m_panel->addSubview(title);
    m_title = title;

    for (const QString& platform : m_targets) {
        auto* tile = new ShareTile(platform, nullptr);
        auto* tap = new TapGestureRecognizer(tile);
        QPointer<ShareMenu> self(this);
        tap->addTarget(this, [self, platform](GestureRecognizer* g) {
            // The handler acts only on the recognized state, so other state changes of the gesture
            // choose nothing.
            if (self && g->state() == GestureRecognizer::Recognized)
                self->chooseTarget(platform);
        });
        tile->addGestureRecognizer(tap);
        m_panel->addSubview(tile);
        m_tiles.append(tile);
    }

    auto* cancelButton = new Button(QRectF());
    cancelButton->setObjectName(QStringLiteral("shareCancel"));
    cancelButton->setTitle(QStringLiteral("取消"), Control::Normal);
    cancelButton->setTitleColor(Color::lightText(), Control::Normal);
    cancelButton->setBackgroundColor(QColor(62, 62, 62));
    cancelButton->titleLabel()->setFont(Label::systemFont(16));
    cancelButton->addTarget(this, [this] { cancel(); }, Control::TouchUpInside);
    m_panel->addSubview(cancelButton);
    m_cancel = cancelButton;

    auto* outside = new TapGestureRecognizer(this);
    // As the delegate, the menu limits this recognizer to touches outside the panel through
    // shouldReceiveTouch(); otherwise a tap on a tile could also cancel.
    outside->setDelegate(this);
    outside->addTarget(this, [this](GestureRecognizer* g) {
        if (g->state() == GestureRecognizer::Recognized)
            cancel();
    });
    addGestureRecognizer(outside);
}

View* ShareMenu::tileForTarget(const QString& platform) const
{
    for (View* t : m_tiles)
        if (t->objectName() == platform)
            return t;
    return nullptr;
}

void ShareMenu::layoutSubviews()
{
    const QRectF b = bounds();
    // At width 320, int(310 / 75) gives 4 columns. Ten tiles then need (10 + 3) / 4 = 3 rows, and
    // the panel is 36 + 3 * 76 + 56 = 320 high. At least one column is kept so that the divisions
    // below stay valid on a narrow window.
    const int columns = std::max(1, int((b.width() - 10) / kTileWidth));
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    const double panelHeight = kTitleHeight + rows * kTileHeight + kCancelArea;
    m_panel->setFrame(QRectF(0, b.height() - panelHeight, b.width(), panelHeight));
    m_title->setFrame(QRectF(0, 0, b.width(), kTitleHeight));
    // Centres the grid: 4 columns in 320 leave 10 on each side, so tile 5 lands in column 1, row
    // 1, at x 85, y 112.
    const double left = (b.width() - columns * kTileWidth) / 2;
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setFrame(QRectF(left + (i % columns) * kTileWidth, kTitleHeight + (i / columns) * kTileHeight,
                                    kTileWidth, kTileHeight));
    m_cancel->setFrame(QRectF(12, panelHeight - kCancelArea + 8, b.width() - 24, 40));
}

// The panel's frame and the touch point are both in the menu's own coordinates, so they compare
// directly.
bool ShareMenu::shouldReceiveTouch(GestureRecognizer*, const Touch& touch)
{
    // Only taps on the dimmed part cancel; the panel's own taps are its tiles'.
    return !m_panel->frame().contains(touch.locationInView(this));
}

void ShareMenu::chooseTarget(const QString& platform)
{
    // A target this menu does not offer is ignored: the menu stays open and no completion runs.
    if (m_done || !m_targets.contains(platform))
        return;
    ShareClient::finish(this, platform);
}

void ShareMenu::cancel()
{
    if (m_done)
        return;
    ShareClient::cancel(this);
}

void ShareMenu::complete(int result, const QString& serviceName, const QVariantMap& response, const ShareError& error)
{
    if (m_done)
        return;
    // Set before anything else, so a call that comes back in while closing, or from the
    // completion, finds the menu finished.
    m_done = true;
    // Off the screen before the caller's overlays go up.
    setHidden(true);
    setParent(nullptr);
    // Deletion has to wait, because this usually runs inside a handler of the menu's own tile or
    // button, and finish() still holds a reference to the content.
    deleteLater();
    // Moved into a local so that whatever the callback captured is released when this call
    // returns, not when the menu is deleted later.
    auto completion = std::move(m_completion);
    if (completion)
        completion(result, serviceName, response, error);
}
