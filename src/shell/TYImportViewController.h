#pragma once
#include "TYSideMenuScreen.h"

// A side-menu screen with a title and the patterned background only; the
// side menu does not list it.
class TYImportViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    explicit TYImportViewController(const QString& nibName = QStringLiteral("TYImportViewController"),
                                    QObject* parent = nullptr);
    void viewDidLoad() override;
};
