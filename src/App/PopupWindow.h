#pragma once

#include <QQuickView>

// The character popup's frameless window: above other windows and on every desktop like the
// character, but it takes focus (it has text fields) and says when it loses it.
class PopupWindow : public QQuickView {
    Q_OBJECT
public:
    PopupWindow();

    // Shows it at frame (bottom-left screen coordinates) and asks for the focus.
    void showAt(const QRectF& frame);

Q_SIGNALS:
    // Another window (ours or another application's) took the focus.
    void resignedKey();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
