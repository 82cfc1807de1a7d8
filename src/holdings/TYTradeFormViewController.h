#pragma once
#include "GestureRecognizerDelegate.h"
#include "Label.h"
#include "PlaceholderTextView.h"
#include "TYDatePickerPanel.h"
#include "TYHttpServiceDelegate.h"
#include "TYUnansweredPost.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TextField.h"
#include "TextViewDelegate.h"
#include "ViewController.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <optional>

class Button;
class DatePicker;
class NavigationController;
class Notification;
class SegmentedControl;
class TYPositionEntity;
class TYTransactionEntity;

// What the three trade forms (add a position, buy or sell, edit a trade)
// share: a save button that stays disabled while a request is under way, a
// table of titled rows whose last offSet rows are hidden, the seven input
// fields, the date row with its panel, the remark footer, a table that makes
// room for the keyboard, and the overlays. Each form says which control
// stands in which row, and saves and answers replies in its own way.
class TYTradeFormViewController : public ViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public TYHttpServiceDelegate,
                                  public GestureRecognizerDelegate,
                                  public TextViewDelegate
{
    Q_OBJECT
public:
    static const QString kTimeStyle;
    static const QString kNetworkLostText;
    static constexpr int kRemarkLimit = 99;
    static const QString kKeptAsFirstSentText;
    // A new trade's post went unanswered and the sync that would show
    // whether the server booked it failed as well.
    static const QString kUnansweredUncheckedText;
    // A trade the server booked has not reached the book yet, and the sync
    // a save sends first, so that the trade is judged against it, failed.
    static const QString kOwedUnsyncedText;
    // Said over the screen on show when the user left a save that waited
    // for a sync: the trade, or the edit, was not saved.
    static const QString kLeftUnsavedTradeText;
    static const QString kLeftUnsavedEditText;
    // The sync after an unanswered post found it booked while the form now
    // names another trade: what was booked, from the post's trade.
    static QString earlierTradeBookedText(const QString& postedTrade);

    ~TYTradeFormViewController() override;

    TableView* tableView() const { return m_tableView; }
    QStringList titleArray() const { return m_titleArray; }
    int offSet() const { return m_offSet; }
    Button* saveButton() const;

    TextField* amountTextFiled() const { return m_amountTextFiled; }
    TextField* commissionTextFiled() const { return m_commissionTextFiled; }
    TextField* changeFeeTextFiled() const { return m_changeFeeTextFiled; }
    TextField* taxTextFiled() const { return m_taxTextFiled; }
    TextField* earnPointTextFiled() const { return m_earnPointTextFiled; }
    TextField* cutPointTextFiled() const { return m_cutPointTextFiled; }
    Label* dateLabel() const { return m_dateLabel; }
    View* dateTextContainerView() const { return m_dateTextContainerView; }
    // Made on the first appearance.
    DatePicker* datePicker() const;
    TYDatePickerPanel* datePickerPanel() const { return m_datePanel; }
    PlaceholderTextView* remarkTextView() const { return m_remarkTextView; }
    View* footerView() const { return m_footerView; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    Q_INVOKABLE void handleBackButtonTapped();
    // Taken off its navigation stack (返回): gone to the user, though it
    // may still be sliding away. Off screen behind another menu screen, it
    // is not left.
    bool isLeft() const;
    virtual void handleRightBarButtonItemTapped() = 0;
    // The default charges for what quantity and price now hold.
    virtual void updateCommissionDisplay() = 0;

    // "网络连接已断开" on the form's view for 2 seconds; every overlay of the
    // view goes with it.
    void showHud();
    // Every overlay of view, or only its newest; both animate.
    void hideHudForView(View* view);
    void hideHudForError(View* view);
    // The seven fields and the remark give up the keyboard.
    void resignFocus();
    // Calls the date panel up under the date row.
    void popOutDatePickerWithTableView(TableView* tableView, int row);
    void keyboardDidShow(const Notification& notification);
    void keyboardDidHide(const Notification& notification);
    // Moving to the remark with the keyboard up scrolls it into sight.
    void textViewDidBeginEditing(TextView* textView) override;

    // A remark as the book keeps it: its first 99 characters when it has 100
    // or more (a character pair is never split).
    static QString cutRemark(const QString& remark);

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    // Every touch reaches the navigation view's recognisers, the side-menu
    // pan among them.
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

protected:
    // Placeholders of the seven fields, in the order quantity, price, stamp
    // tax, commission, transfer fee, stop-loss, target.
    struct FieldLook
    {
        double quantityFont;
        double priceFont;
        double feeFont;
        QStringList placeholders;
    };

    TYTradeFormViewController(const QString& nibName, const QString& pageName, QObject* parent);

    // The rows of the full form; offSet of them are hidden at the end.
    virtual int fullRowCount() const = 0;
    // The control at the right of a row, or null for a row that shows a value.
    virtual View* accessoryForRow(int row) const = 0;
    virtual QString valueForRow(int /*row*/) const { return {}; }
    // Where the date panel starts.
    virtual QDateTime pickerStartDate() const;

    // Table set-up: the form as its data source and delegate, the patterned
    // background, no separators, the titles and the remark footer.
    void configTableView(const QStringList& titles);
    void buildFields(const FieldLook& look);
    void configDateRow(const QString& text);
    // The two-line title: name over the short symbol.
    void configNavTitle(const QString& name, const QString& symbol);
    SegmentedControl* makeTypeSegment() const;
    void observeKeyboard();
    void setOffSet(int offSet) { m_offSet = offSet; }

    void setSaveEnabled(bool enabled);
    QString remarkText() const;
    // A text-only overlay on view for one second; then the newest overlay of
    // view goes (or every one, with hideAll).
    void showTimedText(View* view, const QString& text, bool hideAll = false);
    // The localised text of a failed request's return code for one second.
    void showFailure(const QString& returnCode, bool hideAll = false);
    void showSpinner();
    void popForm();
    // A request of the save failed: the save comes back, the spinner goes
    // and the reason shows.
    void answerFailedSave(const QString& returnCode);
    // With the network gone the save comes back and the form says so; the
    // caller then stops.
    bool stopWhenOffline();
    // Asks the server for the whole book; its reply comes as "DataSync".
    TYHttpService* requestSync();

    // A figure of the trade that the book would refuse: the field to correct,
    // whether its row shows, and what to tell the user.
    struct FigureRefusal
    {
        TextField* field;
        bool shown;
        QString text;
    };
    // The first field, in row order, whose figure is past the bound the sync
    // keeps to, then the trade's value with its charges (quantity x price,
    // plus each charge), which becomes the holding's cost on the server.
    // Hidden rows count too: they are posted as well. nullopt when the trade
    // can be posted.
    std::optional<FigureRefusal> figureBeyondBound(qint32 quantity) const;
    // The quantity or a figure field whose text, as written, is past what
    // the book holds, the row's title naming it. The quantity and the price
    // read as none past it: a form checks this before it refuses them as
    // missing. nullopt within.
    std::optional<FigureRefusal> typedBeyondBound(TextField* field) const;
    // A figure field's text as the bound checks read it (0 without a field).
    static double typedFigure(const TextField* field);
    // The field's row among all the form has, shown or not; -1 without one.
    int rowOf(const TextField* field) const;
    // Whether the field's row is among those the form shows now.
    bool isRowShown(const TextField* field) const;
    // What a buy makes of the holding it goes into, against the same bound:
    // the shares it has bought and holds ("持仓数量"), its cost, all that was
    // paid for its shares with the charges ("持仓成本", which a closed
    // holding keeps), and its shares valued at the trade's price
    // ("持仓市值"). The sync skips a holding past it for good, and the home
    // would lose it while the trade log lists its trades. holding: as the
    // book holds it now (null when the buy opens one); replaced: the trade
    // of that holding the buy takes the place of (an edit), or null.
    std::optional<FigureRefusal> holdingBeyondBound(qint32 quantity, const TYPositionEntity* holding,
                                                    const TYTransactionEntity* replaced) const;
    // What a sale makes of the profit its holding has realised ("持仓盈亏"),
    // against the same bound: the proceeds less the charges and the sold
    // shares' cost at the holding's cost a share. A sale at a mistyped price
    // takes it past the bound, and the sync would skip the holding as it
    // skips one past it by a buy. replaced: the sale the typed one takes the
    // place of (an edit), or null.
    std::optional<FigureRefusal> saleProfitBeyondBound(qint32 quantity, const TYPositionEntity& holding,
                                                       const TYTransactionEntity* replaced) const;

    // The server took the trade as first posted and a later change of the
    // form cannot be posted without booking it twice: an alert says so and
    // where the trade can be corrected. It stays over whatever screen the
    // form returns to, until dismissed.
    void tellTradeKeptAsFirstSent();

    // Posts trade as a new one ("MobileUserAddTrans") under the spinner.
    // While a post of a new trade from any form is open (it got no answer,
    // in this run or an earlier one), the server may hold it already: the
    // book is synchronised first, and the post is judged as it stood when
    // that sync went out, even if its answer comes meanwhile. Booked and
    // trade names the same trade (symbol, type, share count, price, time):
    // the form ends as a save ends. Booked and trade is another: the user
    // hears what was booked and nothing is posted on this press; the next
    // save posts trade. Not booked: the typed trade passes the checks of a
    // first save again (judgedTrade()), against what the sync brought,
    // before it is posted. While a change of the book's trades is out or
    // owed to the book (TYSyncOwed), the save waits for the answers out,
    // the book is synchronised first too, and the typed trade judged
    // against it: the form may hold the holding without it.
    void saveNewTrade(const QString& trade);
    // The checks of a save, against the holding as the form holds it now: the
    // trade to post, or nullopt once the user has been shown what is refused
    // (the field to correct takes the keyboard). A form that posts no new
    // trade never asks.
    virtual std::optional<QString> judgedTrade() { return std::nullopt; }
    // Every reply of the form passes here first: a reply of the sync that
    // saveNewTrade asked for is answered here (true, the form reads no
    // further); any other is the form's to answer (false). A post's answer
    // has settled the post before the form hears it.
    bool answerUnansweredCheck(TYHttpService* service, const QString& returnCode, const QString& operation,
                               bool success);
    // A sync has been written into the book while the form is there, sent
    // by whichever screen (saveNewTrade's check among them, whose sync may
    // bring the trade whose answer was lost): a form that shows a figure of
    // the book shows it again, and nothing typed changes.
    virtual void bookSynced() {}
    // While a change of the book's trades is out or owed to the book
    // (TYSyncOwed), the save waits for the answers out, the book is
    // synchronised first and saveCaughtUp() then judges the save against
    // it: the form may hold what the book held before. A sync that fails
    // says so (kOwedUnsyncedText) and nothing is posted. With nothing owed,
    // saveCaughtUp() runs at once.
    // unsaved names what the save would change, for the user who leaves
    // before that sync's reply: the change is then not made, and they hear
    // so over the screen on show.
    void saveOnceCaughtUp(const QString& unsaved);
    virtual void saveCaughtUp() {}
    // A save waits for its sync (or for the answers before it).
    bool isSaveWaiting() const { return m_catchingUp || m_checkingUnanswered; }

    // The server has the trade: saving again only synchronises, so the
    // trade is never booked twice.
    bool m_tradeAccepted = false;
    // What the last post sent; after an accepted post, the trade the server keeps.
    QString m_postedTrade;

    QPointer<TableView> m_tableView;
    QStringList m_titleArray;
    int m_offSet = 0;
    QPointer<TextField> m_amountTextFiled;
    QPointer<TextField> m_priceTextFiled;
    QPointer<TextField> m_commissionTextFiled;
    QPointer<TextField> m_changeFeeTextFiled;
    QPointer<TextField> m_taxTextFiled;
    QPointer<TextField> m_earnPointTextFiled;
    QPointer<TextField> m_cutPointTextFiled;
    QPointer<Label> m_dateLabel;
    QPointer<View> m_dateTextContainerView;
    QPointer<TYDatePickerPanel> m_datePanel;
    QPointer<PlaceholderTextView> m_remarkTextView;
    QPointer<View> m_footerView;

private:
    QList<View*> keptControls() const;
    void setGestureDelegates(bool own);
    void postNewTrade(const QString& trade);
    // The sync a save waits for goes out, once no change is out; unsavedText
    // and unsaved are what the user hears should they leave before its reply.
    void syncBeforeSaving(const QString& unsavedText, const QString& unsaved);
    void sendSaveSync();
    // The user left before the reply of the sync a save waited for, which
    // has been written into the book or has failed: what was typed is not
    // posted, and they hear so, unless the post checked (if any) was booked
    // and names the typed trade.
    static void tellLeftUnsaved(NavigationController* nav, const QString& text, const QString& unsaved,
                                const std::optional<TYUnansweredPost::Kept>& checked, const QString& typed);

    QString m_pageName;
    TYUnansweredPost m_unanswered{TYUnansweredPost::kAddTrans};
    // Typed at the save that waits for the sync of an unanswered post.
    QString m_tradeAwaitingCheck;
    // The open post that check looks for, as it stood when the check went
    // out; nullopt when it syncs only for a trade owed to the book.
    std::optional<TYUnansweredPost::Kept> m_checkedPost;
    bool m_checkingUnanswered = false;
    // The sync of saveOnceCaughtUp() is out.
    bool m_catchingUp = false;
    // The sync a save waits for (a check's or a catch-up's), and what the
    // user hears when they leave before its reply: the navigation to say
    // it over, the text and the change not made.
    QPointer<TYHttpService> m_saveSync;
    // The save waits for the answers to changes out before its sync.
    bool m_awaitingAnswers = false;
    QPointer<NavigationController> m_saveNav;
    QString m_unsavedText;
    QString m_unsaved;
};
