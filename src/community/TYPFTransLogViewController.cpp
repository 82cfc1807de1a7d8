/*
 * Supplies the trade-specific parts of the subscriber list: the operation to request, the
 * conversion of items to trade records, the column titles and the cells. Parsed trades travel
 * through the base as QVariants and are unpacked again when a cell is filled or trades() is
 * called. Paging, the mask and request handling stay in the base classes.
 */
#include "TYPFTransLogViewController.h"

#include "CFormat.h"
#include "ImageView.h"
#include "Label.h"
#include "TYCellStyle.h"
#include "TYOrderCell.h"
#include "TYFigureText.h"
#include "TYPFPageStyle.h"
#include "TYSyncService.h"
#include "TableView.h"
#include "TessalyWidget.h"

TYPFTransLogViewController::TYPFTransLogViewController(const QString& nibName, QObject* parent)
    : TYPFSubscriberListViewController(nibName, parent)
{
}

QString TYPFTransLogViewController::operation() const
{
    // Used twice by the base: it is sent with the request and compared with the operation named in
    // the reply, whose page is read only if the two match.
    return QStringLiteral("MobileGetPortfolioTrans");
}

QString TYPFTransLogViewController::analyticsPageName() const
{
    return QStringLiteral("组合交易日志界面");
}

QList<QVariant> TYPFTransLogViewController::rowsOfItems(const QJsonValue& items) const
{
    QList<QVariant> rows;
    // The type wrapped here must be the one that trades() and cellForRowAtIndexPath unwrap;
    // QVariant::value yields a default-constructed record for a type it cannot convert.
    for (const TYTransactionEntity& trade : TYSyncService::parseTransactionSyncResponse(items))
        rows.append(QVariant::fromValue(trade));
    return rows;
}

QList<TYTransactionEntity> TYPFTransLogViewController::trades() const
{
    QList<TYTransactionEntity> out;
    for (const QVariant& row : dataSourceArray())
        out.append(row.value<TYTransactionEntity>());
    return out;
}

View* TYPFTransLogViewController::wrapSectionHeader()
{
    const double width = view()->frame().width();
    // Five columns of whole width: 320 gives q = 64 and columns starting at 0, 74, 128, 182 and
    // 256. The price column starts 10 late and is 10 narrower, so it still ends at 128 where the
    // amount begins.
    const double q = int(width / 5);
    return TYPFPageStyle::columnHeader(width, {
                                                  {QStringLiteral("股票名称"), QRectF(0, 5, q, 11)},
                                                  {QStringLiteral("价格"), QRectF(q + 10, 5, q - 10, 11)},
                                                  {QStringLiteral("数量"), QRectF(2 * q, 5, q, 11)},
                                                  {QStringLiteral("类型"), QRectF(3 * q - 10, 5, q, 11)},
                                                  {QStringLiteral("日期／时间"), QRectF(4 * q, 5, q, 11)},
                                              });
}

TableViewCell* TYPFTransLogViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("log cells");
    auto* cell = qobject_cast<TYOrderCell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
    // Fixed styling and the separator belong to a new cell only. Added on every pass, separators
    // would pile up on a cell that is reused.
    if (!cell) {
        cell = new TYOrderCell(TableViewCell::StyleSubtitle, identifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
        cell->setAccessoryType(TableViewCell::AccessoryNone);
        cell->textLabel()->setTextColor(QColor(239, 239, 239));
        cell->addSubview(TYPFPageStyle::rowSeparator(cell->frame().width(), tableView->rowHeight()));
    }
    // value() gives an empty QVariant for a row outside the list, so such a row shows a default
    // record instead of reading past the end.
    const TYTransactionEntity trade = dataSourceArray().value(indexPath.row).value<TYTransactionEntity>();
    // Each label is set on every pass, because a reused cell still carries the texts of its former
    // row.
    cell->stockNameLabel()->setText(trade.name());
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(trade.symbol()));
    // Only the exact text "SELL" reads as a sale; any other type, an empty one included, is
    // labelled as a purchase.
    cell->orderTypeLabel()->setText(trade.type() == QLatin1String("SELL") ? QStringLiteral("卖出") : QStringLiteral("买入"));
    TYCellStyle::showFigure(cell->stockPriceLabel(), trade.price(), 2);
    cell->stockAmountLabel()->setText(TYFigureText::count(trade.amount()));
    cell->setTimeText(trade.tr_time());
    return cell;
}
