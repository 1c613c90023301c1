#pragma once

#include <QObject>

class QWidget;

// Keeps a top-level window centred on its screen as a whole, frame included.
// Before it is shown only its client area is known, so it is centred on that;
// once a window manager has framed it (the frame is known from its first move
// or resize), it is centred again on the frame, once.
class FrameCentring : public QObject
{
public:
    explicit FrameCentring(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre();

    QWidget &m_window;
};
