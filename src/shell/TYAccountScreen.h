#pragma once
#include "TYHttpServiceDelegate.h"
#include "TYSideMenuOwner.h"
#include "ViewController.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>

class ImageView;
class Label;
class Notification;
class ProgressHUD;
class TapGestureRecognizer;
class TextField;
class View;

// What the three roads into the app (sign-in, registration, password
// recovery) share, so that they behave as one: the completion that builds a
// side menu of the screen's own, runs the first synchronisation and presents
// the menu; the overlays; the answer to a lost network; and the pieces their
// views are made of. Each screen keeps its own request flow.
class TYAccountScreen : public ViewController, public TYHttpServiceDelegate, public TYSideMenuOwner
{
    Q_OBJECT
public:
    // Our own customer-service chat account; no real account stands behind it.
    static const QString kServiceAccountName;
    static const QString kDataSyncOperation;
    // Shown when a reply says success but cannot sign anybody in.
    static const QString kLoginFailedKey;
    static const QString kDataSyncFailedKey;

    explicit TYAccountScreen(const QString& nibName, const QString& pageName, QObject* parent = nullptr);
    ~TYAccountScreen() override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    // The shared sign-in completion: a new side menu owned by this screen,
    // then "DataSync" while the network flag is up, else the offline notice.
    void processLogin();

    // An overlay on the view (mode 0 spinner, 4 text only) over a dimmed
    // background; unless alwaysShow, the screen's timed hide runs after 1 s.
    void showToast(const QString& text, int mode, bool alwaysShow);
    // "网络连接已断开" for 2 s, then every overlay is gone.
    void showHud();
    // Every overlay gives way to the offline notice.
    virtual void handleNetWorkStatusNotification(const Notification& notification);
    // A tap on the background puts the keyboard away.
    void handleSingleFingerEvent();

protected:
    QObject* sideMenuOwnerObject() override { return this; }

    // The text fields whose keyboard a background tap closes.
    virtual QList<TextField*> inputFields() const = 0;
    // The sign-in screen takes away only the topmost overlay when a toast's
    // second is over; the other two take away every overlay.
    virtual bool timedHideRemovesAll() const { return true; }
    // The completion has sent "DataSync" (true) or ended offline (false).
    virtual void completionSyncing(bool syncing) { (void)syncing; }
    // A request failed or a reply could not be used: let the user try again.
    virtual void requestFailed() {}

    void resignFields();
    // Applies a "DataSync" reply (service: the request it answers) and
    // presents this screen's side menu; a reply that does not apply keeps
    // the token and shows the failure.
    void handleDataSyncReply(const TYHttpService* service, const QString& returnCode);
    // The topmost overlay goes, the key's text shows, and after 1 s every
    // overlay is gone; requestFailed() runs first.
    void showFailure(const QString& key);
    // The nickname ("displayName", else "userName") and the user id of a
    // sign-in reply, stored.
    static void storeProfile(const QJsonValue& reply);
    // The reply's "tessalytoken" when it is a text; empty otherwise.
    static QString signInToken(const QJsonValue& reply);
    // A new overlay on the view.
    ProgressHUD* addOverlay(int mode, const QString& text, bool dimmed);
    // Turns the topmost overlay into a spinner with the text, or adds one.
    void showSpinner(const QString& text, bool dimmed);
    void hideOverlaysAfter(double seconds, bool all);

    // ---- the pieces of the account views
    static Label* fieldCaption(const QString& text, double width);
    static TextField* inputField(const QRectF& frame, const QString& placeholder);
    static double bottom(const View* view);
    // The dark board with the information text, at (x0, y).
    static ImageView* addInfoBoard(View* root, double x0, double y);
    // The customer-service line on its light plate, which keeps its dark
    // text readable over the dark background.
    static Label* addServiceLabel(View* root, double y);
    // The single-tap recogniser and the network-lost observer.
    void installTapAndNetworkObserver(View* root);

private:
    QString m_pageName;
    QPointer<TapGestureRecognizer> m_gesture;
};
