/*
 * Builds a scrolling page from a picture, a panel with four figures in a two-by-two grid and a
 * last-trade line, and a button. configSubViews creates the labels and keeps weak pointers to
 * them; updateDisplay later only replaces their texts from a portfolio. It asks for view() first,
 * because the labels it writes through exist only after configSubViews has run.
 */
#include "TYTraderInfoViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "Button.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "ScrollView.h"
#include "TYPFPageStyle.h"
#include "TYPortfolioEntity.h"
#include "TessalyWidget.h"

TYTraderInfoViewController::TYTraderInfoViewController(const QString& nibName, QObject* parent)
    : TYPFPageViewController(nibName, QStringLiteral("操盘手介绍界面"), parent)
{
}

void TYTraderInfoViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    // Comes before the first addSubview, since the picture, the panel and the button all go into
    // the scroll view.
    configScrollView();
    const double width = view()->frame().width();
    const QColor grey = TYPFPageStyle::grey();

    const Image headImage = Images::named(QStringLiteral("master_head.png"));
    auto* head = new ImageView(QRectF((width - headImage.size().width()) / 2, 10, headImage.size().width(),
                                      headImage.size().height()));
    head->setObjectName(QStringLiteral("head"));
    head->setImage(headImage);
    scrollView()->addSubview(head);

    View* panel = TYPFPageStyle::panel(width);
    panel->setObjectName(QStringLiteral("panel"));
    const double dividerTop = TYPFPageStyle::addDivider(panel);
    const double half = width / 2;
    const double middle = dividerTop / 2;
    // A dividerTop of 180 gives a middle of 90 and a value height of 60. The upper values then run
    // from 30 to 90 and the lower ones from 120 to 180, ending on the divider.
    const double valueHeight = middle - 30;
    struct Cell
    {
        QString title;
        // Points at the member that is to hold the new label, so that one loop can fill four
        // different members.
        QPointer<Label>* value;
        double fontSize;
        QString initial;
        const char* name;
    };
    const Cell cells[] = {
        {QStringLiteral("股龄"), &m_ageLabel, 30, QStringLiteral("10年"), "ageLabel"},
        {QStringLiteral("历史年收益"), &m_historyProfitLabel, 30, QStringLiteral("0.00%"), "historyProfitLabel"},
        {QStringLiteral("累积操作资产"), &m_fundLabel, 22, QString(), "fundLabel"},
        {QStringLiteral("操作风格"), &m_styleLabel, 25, QString(), "styleLabel"},
    };
    for (int i = 0; i < 4; ++i) {
        // Cells fill row by row: indexes 0 and 2 start at the left edge, 1 and 3 at half the
        // width, and the first two form the upper row.
        const double x = (i % 2) * half;
        const double titleTop = i < 2 ? 10 : middle + 10;
        panel->addSubview(TYPFPageStyle::label(QRectF(x, titleTop, half, 20), 16, true, grey, cells[i].title));
        Label* value = TYPFPageStyle::valueLabel(QRectF(x, titleTop + 20, half, valueHeight), cells[i].fontSize, false,
                                                 grey, cells[i].initial);
        value->setObjectName(QString::fromLatin1(cells[i].name));
        *cells[i].value = value;
        panel->addSubview(value);
    }
    panel->addSubview(TYPFPageStyle::label(QRectF(0, dividerTop + 12, half, 15), 14, true, grey, QStringLiteral("最近一次交易")));
    // The title above ends at dividerTop + 27; the last trade takes the rest of the panel's height
    // at full width.
    const double lastTop = dividerTop + 27;
    m_lastTransLabel = TYPFPageStyle::label(QRectF(0, lastTop, width, panel->frame().height() - lastTop), 13, false, grey);
    m_lastTransLabel->setObjectName(QStringLiteral("lastTransLabel"));
    panel->addSubview(m_lastTransLabel);
    scrollView()->addSubview(panel);

    m_askButton = TYPFPageStyle::wideButton(width, QStringLiteral("提问"));
    m_askButton->setObjectName(QStringLiteral("askButton"));
    m_askButton->addTarget(this, [this] { handleAskQuestionButtonTapped(); }, Control::TouchUpInside);
    scrollView()->addSubview(m_askButton);
}

void TYTraderInfoViewController::updateDisplay(const TYPortfolioEntity& portfolio)
{
    view();
    const TYTraderEntity trader = portfolio.trader();
    m_ageLabel->setText(trader.investAge());
    m_historyProfitLabel->setText(TYPFPageStyle::percent(trader.lastYearRate()));
    m_fundLabel->setText(trader.assetStatus());
    m_styleLabel->setText(trader.riskAttitude());
    m_lastTransLabel->setText(TYPFPageStyle::lastTransText(portfolio));
}

void TYTraderInfoViewController::handleAskQuestionButtonTapped()
{
    Analytics::event(QStringLiteral("TY_EVENT_TAP_ASK"));
    auto* alert = new AlertView(QStringLiteral("：）"), QStringLiteral("阿岚正全力开发操盘手问答系统，敬请期待。"), nullptr,
                                QStringLiteral("好的"));
    alert->show();
}
