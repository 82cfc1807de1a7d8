/*
 * Lays out the facts page and later fills it from a portfolio handed in; it sends no request
 * itself. configSubViews() places four captioned values in a grid over a stretched picture and the
 * description below, all measured from the view's width and the picture's height. updateDisplay()
 * then replaces the five sample texts and leaves the layout as it is.
 */
#include "TYPFInfoViewController.h"

#include "CFormat.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "ScrollView.h"
#include "TYFigureText.h"
#include "TYPFPageStyle.h"
#include "TYPortfolioEntity.h"
#include "TYStaticTextView.h"
#include "TessalyWidget.h"

TYPFInfoViewController::TYPFInfoViewController(const QString& nibName, QObject* parent)
    : TYPFPageViewController(nibName, QStringLiteral("组合介绍界面"), parent)
{
}

void TYPFInfoViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    configScrollView();
    const double width = view()->frame().width();
    const QColor grey = TYPFPageStyle::grey();

    const Image picture = Images::named(QStringLiteral("master_menu_background.png"));
    // The band is 20 taller than the picture, which is stretched to fill it: a picture 180 high
    // gives a band of 200.
    const double bandHeight = picture.size().height() + 20;
    auto* band = new View(QRectF(0, 0, width, bandHeight));
    band->setObjectName(QStringLiteral("band"));
    auto* bandPicture = new ImageView(QRectF(0, 0, width, bandHeight));
    bandPicture->setObjectName(QStringLiteral("bandPicture"));
    bandPicture->setImage(picture);
    bandPicture->setContentMode(ImageView::ScaleToFill);
    // Added before the captions and values so that they are drawn over it.
    band->addSubview(bandPicture);

    const double W = band->frame().width();
    const double H = band->frame().height();
    // Each half of the band holds one row. With H = 200 the captions start at 10 and 110, and the
    // values run from 40 to 100 and from 130 to 190.
    band->addSubview(TYPFPageStyle::label(QRectF(0, 10, W / 2, 30), 16, true, grey, QStringLiteral("建仓日期")));
    band->addSubview(TYPFPageStyle::label(QRectF(W / 2, 10, W / 2, 30), 16, true, grey, QStringLiteral("启动资金")));
    band->addSubview(TYPFPageStyle::label(QRectF(0, H / 2 + 10, W / 2, 30), 16, true, grey, QStringLiteral("策略风格")));
    band->addSubview(TYPFPageStyle::label(QRectF(W / 2, H / 2 + 10, W / 2, 30), 16, true, grey, QStringLiteral("交易频率")));

    m_startDateLabel = TYPFPageStyle::valueLabel(QRectF(0, 40, W / 2, H / 2 - 40), 24, false, grey,
                                                 QStringLiteral("2012-12-12\n178天"));
    // The text is the date, a line break and the age; with a single line the age would be lost.
    m_startDateLabel->setNumberOfLines(2);
    m_startFundLabel = TYPFPageStyle::valueLabel(QRectF(W / 2, 40, W / 2, H / 2 - 40), 35, false, grey, QStringLiteral("100万"));
    const QRectF styleFrame(0, H / 2 + 30, width / 2, H / 2 - 40);
    m_styleLabel = TYPFPageStyle::valueLabel(styleFrame, 35, false, grey, QStringLiteral("激进型"));
    // The same frame moved right by its own width, which puts it in the second column.
    m_frequencyLabel = TYPFPageStyle::valueLabel(styleFrame.translated(styleFrame.width(), 0), 35, false, grey,
                                                 QStringLiteral("8次／周"));
    m_startDateLabel->setObjectName(QStringLiteral("startDateLabel"));
    m_startFundLabel->setObjectName(QStringLiteral("startFundLabel"));
    m_styleLabel->setObjectName(QStringLiteral("styleLabel"));
    m_frequencyLabel->setObjectName(QStringLiteral("frequencyLabel"));
    for (Label* value : {m_startDateLabel.data(), m_startFundLabel.data(), m_styleLabel.data(), m_frequencyLabel.data()})
        band->addSubview(value);
    scrollView()->addSubview(band);

    // Starts 10 below the band with margins of 20: a width of 320 leaves 280 for the text. The
    // height stays 200 whatever the length of the text.
    m_introView = new TYStaticTextView(QRectF(20, H + 10, width - 40, 200));
    m_introView->setObjectName(QStringLiteral("introView"));
    m_introView->setFont(Label::systemFont(18));
    m_introView->setTextColor(grey);
    m_introView->setBackgroundColor(Qt::transparent);
    // The text area shows what fits and does not scroll.
    m_introView->setScrollEnabled(false);
    m_introView->setText(QStringLiteral("策略简介：\n根据经济周期运行规律 选择当年内具有较大成长机会的数个板块中的优质个股进行中长期投资的稳健型投资组合。"
                                        "本人有11年炒股经验，累积操作资金过亿，去年收益高达130%。建议订阅者开通融资融券。"));
    scrollView()->addSubview(m_introView);
}

void TYPFInfoViewController::updateDisplay(const TYPortfolioEntity& portfolio)
{
    // Gets the view loaded first, because the holder may hand over a portfolio before this page
    // has been shown and the labels would still be null.
    view();
    // Both values go into one arg() call, which fills the two places in a single pass, so a
    // percent sign in the date text is not taken for a place marker.
    m_startDateLabel->setText(QStringLiteral("%1\n%2").arg(portfolio.start_date(),
                                                           TYFigureText::count(portfolio.livedays(), QStringLiteral("天"))));
    m_startFundLabel->setText(portfolio.range());
    m_styleLabel->setText(portfolio.style());
    m_introView->setText(portfolio.desc());
    // The frequency comes from the nested analysis record, unlike the other four texts, which are
    // read from the portfolio itself.
    m_frequencyLabel->setText(TYFigureText::withUnit(portfolio.pfAnalysis().trans_frequency(), 0, QStringLiteral("次／周")));
}
