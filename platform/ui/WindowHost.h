/*
 * The top-level QWidget a Window creates and deletes: it paints the background and forwards moves,
 * resizes, close requests, Return keys and activation to its owner.
 */
#pragma once
// Platform-internal: the top-level QWidget behind a Window.

#include <QWidget>

namespace platform {

class Window;

class WindowHost : public QWidget {
public:
    explicit WindowHost(Window* owner);
    Window* owner() const { return owner_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;

private:
    friend class Window;
    Window* owner_;
};

}  // namespace platform
