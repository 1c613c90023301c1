#include "framecentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

FrameCentring::FrameCentring(QWidget &window) : QObject(&window), m_window(window)
{
    centre();
    window.installEventFilter(this);
}

bool FrameCentring::eventFilter(QObject *, QEvent *event)
{
    // Where the platform frames a window as it shows it (Windows), its frame
    // is known at once; elsewhere once the window manager has moved it.
    const bool placed = event->type() == QEvent::Show || event->type() == QEvent::Move
                        || event->type() == QEvent::Resize;
    if (placed && m_window.isVisible() && m_window.frameGeometry().size() != m_window.size()) {
        m_window.removeEventFilter(this);
        centre();
    }
    return false;
}

// A window's position is its frame's top-left corner.
void FrameCentring::centre()
{
    const QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize frame = m_window.frameGeometry().size();
    m_window.move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}
