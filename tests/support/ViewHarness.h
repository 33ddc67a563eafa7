#pragma once

#include "EventWait.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

// A screen of the Wumpets module in a window of its own, drawn off screen: its controls are found
// by the names a screen reader reads, and it is photographed into $WUMPETS_SHOTS when that is set.
class ViewHarness {
public:
    // Loads qrc:/Wumpets/UI/<file> with the given properties at the given size; check ready().
    ViewHarness(const QString& file, const QVariantMap& properties, QSize size)
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(QColor(0xEC, 0xEC, 0xEC)); // a window background under screens drawn without one
        view.setInitialProperties(properties);
        view.setSource(QUrl(QStringLiteral("qrc:/Wumpets/UI/") + file));
        view.resize(size);
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &view, [this] { ++m_frames; }, Qt::DirectConnection);
        view.show();
        waitUntil([&] { return view.isExposed(); });
    }

    // Whatever a test drove, no text of the screen was read as markup: names, catalogue fields
    // and server messages come from outside.
    ~ViewHarness() { EXPECT_EQ(markupTexts(), QStringList()) << "text items that read markup"; }

    ::testing::AssertionResult ready() const
    {
        if (view.status() == QQuickView::Ready)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << view.errors().value(0).toString().toStdString();
    }
    // The next frame drawn: what a change set off is laid out and on the screen.
    bool nextFrame()
    {
        const int before = m_frames;
        view.update();
        return waitUntil([&] { return m_frames > before; }, 2000);
    }
    // The pictures are for people to look at: animations are let finish first (no check waits on it).
    void shot(const QString& name)
    {
        nextFrame();
        savePicture(view, name);
    }
    // Into $WUMPETS_SHOTS/<name>.png when that is set, once the window's animations have run.
    static void savePicture(QQuickWindow& window, const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("WUMPETS_SHOTS"))
            return;
        runEventsFor(300);
        window.grabWindow().save(qEnvironmentVariable("WUMPETS_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // The visible item a screen reader knows by this name.
    QQuickItem* control(const QString& name)
    {
        nextFrame();
        return find(view.rootObject(), name);
    }
    void key(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &release);
    }
    void click(QPointF at)
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &event);
        }
    }
    void hover(QPointF at)
    {
        QMouseEvent event(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    // Whether a text item showing exactly this is visible anywhere in the window, popups included.
    bool showsText(const QString& text) const { return findText(view.contentItem(), text); }
    // The texts of every text item in the screen, shown or not, that would read markup.
    QStringList markupTexts() const
    {
        QStringList found;
        collectMarkup(view.contentItem(), found);
        return found;
    }
    // Scrolls whatever is under the point by a wheel turn of dy (negative: down).
    void wheel(QPointF at, int dy)
    {
        QWheelEvent event(at, view.mapToGlobal(at), {}, QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }

    QQuickView view;

private:
    std::atomic<int> m_frames = 0; // frameSwapped may come from the render thread
    static bool findText(QQuickItem* item, const QString& text)
    {
        if (!item || !item->isVisible())
            return false;
        if (item->inherits("QQuickText") && item->property("text").toString() == text)
            return true;
        const QList<QQuickItem*> children = item->childItems();
        return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return findText(child, text); });
    }
    static void collectMarkup(QQuickItem* item, QStringList& found)
    {
        if (!item)
            return;
        if (item->inherits("QQuickText") && item->property("textFormat").toInt() != Qt::PlainText)
            found.append(item->property("text").toString());
        for (QQuickItem* child : item->childItems())
            collectMarkup(child, found);
    }
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
};
