// Texts from outside reach the platform's views at any length. Each view
// cuts a text by characters to what it can show before anything lays it out
// or measures it, so that a name of 100,000 characters costs what a short
// one does; what it was given is kept.
#include "ChartTestSupport.h"
#include "Label.h"
#include "ScreenChecks.h"
#include "TestEnv.h"
#include "TextBound.h"
#include "TextView.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/CrosshairTooltip.h"
#include "charts/NumberAxis.h"

#include <QCategoryAxis>
#include <QChart>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

// Laying out a whole text of 100,000 characters takes Qt minutes (a chart's
// axis) or seconds (a text editor): a view that does fails its test function
// within a minute rather than at ctest's time-out.
[[maybe_unused]] const bool kFunctionTimeout =
    qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT") || qputenv("QTEST_FUNCTION_TIMEOUT", "60000");

namespace {
const QChar kEllipsis(0x2026);
// An emoji: two UTF-16 units.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// A text of length characters with no place to break a line: the hardest
// for Qt to wrap and to shorten.
QString longText(qsizetype length = 100000)
{
    QString text = QStringLiteral("超长名称");
    while (text.size() < length)
        text += QStringLiteral("ABCDEFGHIJ");
    text.truncate(length);
    return text;
}
} // namespace

class TestTextBound : public QObject
{
    Q_OBJECT
private slots:
    void prefixAndElided_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("elided");
        QTest::newRow("shorter") << "abc" << 5 << "abc"
                                 << "abc";
        QTest::newRow("as long") << "abcde" << 5 << "abcde"
                                 << "abcde";
        QTest::newRow("longer") << "abcdefg" << 5 << "abcde" << QStringLiteral("abcd") + kEllipsis;
        // A surrogate pair is kept whole or left out whole.
        QTest::newRow("pair across the end") << QStringLiteral("abcd") + kEmoji + "x" << 5 << "abcd"
                                             << QStringLiteral("abcd") + kEllipsis;
        QTest::newRow("pair across the ellipsis") << QStringLiteral("abc") + kEmoji + "xy" << 5 << QStringLiteral("abc") + kEmoji
                                                  << QStringLiteral("abc") + kEllipsis;
        QTest::newRow("pair kept") << QStringLiteral("ab") + kEmoji + "xyz" << 5 << QStringLiteral("ab") + kEmoji + "x"
                                   << QStringLiteral("ab") + kEmoji + kEllipsis;
        QTest::newRow("nothing") << "abc" << 0 << ""
                                 << "";
        QTest::newRow("100,000 characters") << longText() << 300 << longText(300) << longText(299) + kEllipsis;
    }
    void prefixAndElided()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, prefix);
        QFETCH(QString, elided);
        QCOMPARE(TextBound::prefix(text, length), prefix);
        QCOMPARE(TextBound::elided(text, length), elided);
        QVERIFY(TextBound::elided(text, length).size() <= length);
    }

    // A label measures and draws at most a line's worth of characters for
    // each of its lines, or a reading's worth where its height decides.
    void labelLaysOutWhatItCanShow_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("shrink");
        QTest::addColumn<int>("bound");
        QTest::newRow("one line") << 1 << false << int(TextBound::kLineLength);
        QTest::newRow("one line, shrinking") << 1 << true << int(TextBound::kLineLength);
        QTest::newRow("two lines") << 2 << false << int(2 * TextBound::kLineLength);
        QTest::newRow("as many as fit") << 0 << false << int(TextBound::kReadingLength);
    }
    void labelLaysOutWhatItCanShow()
    {
        QFETCH(int, lines);
        QFETCH(bool, shrink);
        QFETCH(int, bound);
        const QString text = longText();
        Label label(QRectF(0, 0, 200, 60));
        label.setNumberOfLines(lines);
        label.setAdjustsFontSizeToFitWidth(shrink);
        label.setText(text);
        QCOMPARE(label.text(), text);
        const QString shown = label.displayedText();
        QVERIFY2(shown.size() <= bound, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.endsWith(kEllipsis));
        QVERIFY(text.startsWith(shown.chopped(1)));
        // Measured as it is drawn: no wider than a line of the widest glyphs,
        // and no higher than the bound's text on lines of ten characters.
        const QFontMetricsF fm(label.font());
        const QSizeF fit = label.sizeThatFits(QSizeF(200, 0));
        QVERIFY2(fit.width() <= fm.maxWidth() * TextBound::kLineLength,
                 qPrintable(QString::number(fit.width())));
        QVERIFY2(fit.height() <= fm.lineSpacing() * (bound / 10 + 1), qPrintable(QString::number(fit.height())));
        label.show();
        const QImage drawn = label.grab().toImage();
        QVERIFY(!drawn.isNull());
    }

    // A read-only text view lays out a reading's worth, ending in "…"; an
    // editable one holds its whole text, which the user edits.
    void textViewLaysOutAReadingsWorth_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("links");
        QTest::newRow("read-only") << false << int(TextView::DetectNone);
        QTest::newRow("read-only with links") << false << int(TextView::DetectLinks | TextView::DetectPhoneNumbers);
        QTest::newRow("editable, a reading's worth") << true << int(TextView::DetectNone);
    }
    void textViewLaysOutAReadingsWorth()
    {
        QFETCH(bool, editable);
        QFETCH(int, links);
        // Editable, the text is a user's own: longer than a reading, but no
        // longer than the editor lays out at once.
        const QString text = editable ? longText(2 * TextBound::kReadingLength) : longText();
        TextView view(QRectF(0, 0, 200, 95));
        view.setEditable(editable);
        view.setDataDetectorTypes(links);
        view.setText(text);
        QCOMPARE(view.text(), text);
        const QString laidOut = view.editor()->toPlainText();
        if (editable) {
            QCOMPARE(laidOut, text);
        } else {
            QCOMPARE(laidOut.size(), TextBound::kReadingLength);
            QVERIFY(laidOut.endsWith(kEllipsis));
            QVERIFY(text.startsWith(laidOut.chopped(1)));
        }
        QVERIFY(view.sizeThatFits(QSizeF(200, 95)).height() > 0);
        view.show();
        QVERIFY(!view.grab().toImage().isNull());
    }

    // A category's text labels the axis and reaches the tooltips: both get
    // no more than a line can show, the axis laid out at once.
    void chartCategoryIsALine()
    {
        const QString name = longText();
        ChartTestSource source;
        source.points = {{ChartDataPoint(QStringLiteral("短名"), 3.0), ChartDataPoint(name, 5.0)}};
        source.makeSeries = [](int) { return new ColumnSeries(); };
        ChartView chart(QRectF(0, 0, 320, 200));
        chart.setDataSource(&source);
        chart.setDelegate(&source);
        chart.setXAxis(new CategoryAxis());
        chart.setYAxis(new NumberAxis());
        chart.show();
        chart.layoutIfNeeded();
        QVERIFY(chart.renderCount() > 0);
        auto* axis = qobject_cast<QCategoryAxis*>(chart.qtChart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        const QStringList labels = axis->categoriesLabels();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0], QStringLiteral("短名"));
        // The axis shortens it further, to its slot.
        QVERIFY2(labels[1].endsWith(kEllipsis) && labels[1].size() <= TextBound::kLineLength
                     && name.startsWith(labels[1].chopped(1)),
                 qPrintable(labels[1]));
        // A tooltip shows the point as the chart holds it.
        const ChartDataPoint point = chart.series().value(0)->dataPoints().value(1);
        QCOMPARE(point.xValue().toString(), longText(TextBound::kLineLength - 1) + kEllipsis);
        CrosshairTooltip tooltip;
        tooltip.showDataPoint(point, chart.series().value(0), &chart);
        QCOMPARE(tooltip.label()->text(), point.xValue().toString() + QStringLiteral(",\n5.00"));
        QVERIFY(!ChartTestSupport::shoot(&chart, QStringLiteral("textbound_chart_category")).isNull());
    }

    // A name joined with other text keeps its direction marks to itself: the
    // text after it (and before it) reads as written, left to right,
    // whatever the name opens and leaves open.
    void isolatedNameKeepsItsDirectionToItself_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("isolated");
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), rlo(QChar(0x202E)), rle(QChar(0x202B)), rli(QChar(0x2067));
        const QString hebrew = QStringLiteral("\u05D0\u05D1");
        QTest::newRow("plain") << QStringLiteral("中信证券") << fsi + QStringLiteral("中信证券") + pdi;
        QTest::newRow("unclosed right-to-left override") << QStringLiteral("中信证券") + rlo << fsi + QStringLiteral("中信证券") + rlo + pdi;
        QTest::newRow("unclosed right-to-left embedding") << hebrew + rle << fsi + hebrew + rle + pdi;
        QTest::newRow("override, then a closing mark of its own") << QStringLiteral("中信") + rlo + pdi
                                                                   << fsi + QStringLiteral("中信") + rlo + pdi;
        QTest::newRow("a closing mark, then an override") << QStringLiteral("中信") + pdi + rlo
                                                          << fsi + QStringLiteral("中信") + rlo + pdi;
        QTest::newRow("right-to-left isolate left open") << hebrew + rli << fsi + hebrew + rli + pdi + pdi;
        QTest::newRow("paragraph break, then an override")
            << QStringLiteral("中信") + QChar(0x2029) + rlo << fsi + QStringLiteral("中信 ") + rlo + pdi;
        QTest::newRow("line feed, then an override") << QStringLiteral("中信\n") + rlo << fsi + QStringLiteral("中信 ") + rlo + pdi;
        QTest::newRow("nothing") << QString() << fsi + pdi;
    }
    void isolatedNameKeepsItsDirectionToItself()
    {
        QFETCH(QString, name);
        QFETCH(QString, isolated);
        QCOMPARE(TextBound::isolated(name), isolated);
        const QFont font = Label::systemFont(14);
        QString why;
        // The trade log's header, and the last-trade line's name between others.
        QVERIFY2(ScreenChecks::readsInOrder(TextBound::isolated(name) + QStringLiteral(" (600030)"), font, QStringLiteral(" (600030)"), &why),
                 qPrintable(why));
        QVERIFY2(ScreenChecks::readsInOrder(QStringLiteral("09:30 卖出 (") + TextBound::isolated(name) + QStringLiteral(") 12手"), font,
                                            QStringLiteral(") 12手"), &why),
                 qPrintable(why));
        // The text before the name stays as it was.
        QVERIFY2(ScreenChecks::readsInOrder(QStringLiteral("09:30 卖出 (") + TextBound::isolated(name), font, QStringLiteral("09:30 卖出 ("), &why),
                 qPrintable(why));
    }
};

TESSALY_TEST_MAIN(TestTextBound)
#include "tst_textbound.moc"
