/*
 * Tells the subscriber list what to request for past holdings and how to draw them. The path of a
 * row runs through three methods: rowsOfItems() parses the reply's items and packs each position
 * in a QVariant, dataSourceArray() gives the stored rows back, and cellForRowAtIndexPath() unpacks
 * one for its cell. Packing and unpacking must name the same type, TYPositionEntity, or the cells
 * get empty positions.
 */
#include "TYPFHisPosViewController.h"

#include "CFormat.h"
#include "ImageView.h"
#include "Label.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYPFPageStyle.h"
#include "TYPositionCell.h"
#include "TYSyncService.h"
#include "TableView.h"
#include "TessalyWidget.h"

TYPFHisPosViewController::TYPFHisPosViewController(const QString& nibName, QObject* parent)
    : TYPFSubscriberListViewController(nibName, parent)
{
}

QString TYPFHisPosViewController::operation() const
{
    return QStringLiteral("MobileGetPortfolioHistoryHoldings");
}

QString TYPFHisPosViewController::analyticsPageName() const
{
    return QStringLiteral("组合历史持仓界面");
}

QList<QVariant> TYPFHisPosViewController::rowsOfItems(const QJsonValue& items) const
{
    QList<QVariant> rows;
    for (const TYPositionEntity& position : TYSyncService::parsePositionSyncResponse(items))
        rows.append(QVariant::fromValue(position));
    return rows;
}

// Unpacks the stored rows into a new list on each call, so changing the result does not touch the
// table.
QList<TYPositionEntity> TYPFHisPosViewController::positions() const
{
    QList<TYPositionEntity> out;
    for (const QVariant& row : dataSourceArray())
        out.append(row.value<TYPositionEntity>());
    return out;
}

View* TYPFHisPosViewController::wrapSectionHeader()
{
    const double width = view()->frame().width();
    // Four equal columns cut to whole units: a width of 375 gives 93, so the columns start at 0,
    // 93, 186 and 279 and 3 units stay free at the right.
    const double q = int(width * 0.25);
    return TYPFPageStyle::columnHeader(width, {
                                                  {QStringLiteral("股票名称"), QRectF(0, 5, q, 11)},
                                                  {QStringLiteral("数量"), QRectF(q, 5, q, 11)},
                                                  {QStringLiteral("收益"), QRectF(2 * q, 5, q, 11)},
                                                  {QStringLiteral("成本"), QRectF(3 * q, 5, q, 11)},
                                              });
}

double TYPFHisPosViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    // Must match the height given to rowSeparator() in cellForRowAtIndexPath().
    return 44;
}

TableViewCell* TYPFHisPosViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("stock position cell");
    auto* cell = qobject_cast<TYPositionCell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
    // One-time setup belongs in this branch: a reused cell already has its separator, and adding
    // it below would stack another on each reuse.
    if (!cell) {
        cell = new TYPositionCell(TableViewCell::StyleSubtitle, identifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
        cell->setAccessoryType(TableViewCell::AccessoryNone);
        cell->textLabel()->setTextColor(QColor(239, 239, 239));
        cell->addSubview(TYPFPageStyle::rowSeparator(cell->frame().width(), 44));
    }
    // value() yields an empty QVariant for a row out of range, and so a default position instead
    // of a failed index check.
    const TYPositionEntity position = dataSourceArray().value(indexPath.row).value<TYPositionEntity>();
    cell->stockNameLabel()->setText(position.name());
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(position.symbol()));
    cell->stockAmountLabel()->setText(TYFigureText::count(position.total_amount()));
    // Here stockPriceLabel carries the return rate and stockMarkectValueLabel the buy cost, in the
    // order of the header's last two captions.
    TYCellStyle::showFigure(cell->stockPriceLabel(), position.rate(), 2, QStringLiteral("%"));
    TYCellStyle::showFigure(cell->stockMarkectValueLabel(), position.buy_cost(), 2);
    cell->cashLabel()->setText(QString());
    return cell;
}
