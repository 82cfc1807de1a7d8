#include "Bundle.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationVersion(Bundle::version());

    QLabel window(QStringLiteral("Tessaly"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(320, 480);
    window.show();
    return app.exec();
}
