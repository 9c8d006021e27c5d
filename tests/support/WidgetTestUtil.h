#pragma once
// Small helpers of the widget tests: mouse events sent straight to a
// widget, and pixel probes of a grabbed widget.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QMouseEvent>
#include <QWidget>

namespace wtest {

inline void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                 Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
  Send(w, QEvent::MouseButtonPress, pos, b, b, mods);
  Send(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton, mods);
}

inline void DoubleClick(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
  Press(w, pos, b);
  Send(w, QEvent::MouseButtonDblClick, pos, b, b);
  Send(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}

inline void Move(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
  Send(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

// Types the text; characters outside ASCII arrive as key events that carry
// only their text, as an input method delivers them.
inline void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(w, static_cast<char>(c.unicode()));
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

inline QRgb PixelAt(QWidget* w, QPoint p) {
  const QImage img = w->grab().toImage();
  const qreal dpr = img.devicePixelRatio();
  return img.pixel(int(p.x() * dpr), int(p.y() * dpr)) | 0xFF000000;
}

inline QRgb Rgb(unsigned colorRef) {
  return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

}  // namespace wtest
