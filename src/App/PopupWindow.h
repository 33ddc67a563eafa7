#pragma once

#include <QQuickView>

// A frameless card window of ours (the character popup, the tray's popover): above other windows
// and on every desktop like the character, but it takes focus (it has text fields) and says when
// it loses it. Its corners are rounded with cornerRadius.
class PopupWindow : public QQuickView {
    Q_OBJECT
public:
    explicit PopupWindow(double cornerRadius);

    // Shows it at geometry (Qt's screen coordinates) and asks for the focus.
    void showAt(const QRect& geometry);

Q_SIGNALS:
    // Another window (ours or another application's) took the focus.
    void resignedKey();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_cornerRadius;
};
