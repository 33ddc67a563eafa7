#include "UI/Kit/AccessibleControl.h"

#include <QApplication>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(WumpetsPlugin)

namespace {

QtMessageHandler previousHandler = nullptr;

// A warning from QML (a failed binding, an unknown property, a type error in a handler) is a
// fault of the screen that printed it, so the test that drove it fails.
bool isQmlWarning(const QMessageLogContext& context, const QString& message)
{
    const QLatin1String category(context.category ? context.category : "");
    return category == QLatin1String("qml") || category == QLatin1String("js") || category.startsWith(QLatin1String("qt.qml"))
        || message.contains(QLatin1String(".qml:")) || QLatin1String(context.file ? context.file : "").endsWith(QLatin1String(".qml"));
}

void failOnQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && isQmlWarning(context, message))
        ADD_FAILURE() << "QML warning: " << message.toStdString();
    previousHandler(type, context, message);
}

}

// Windows need the GUI application object; tests draw off screen unless a display is chosen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(failOnQmlWarnings);
    AccessibleControl::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
