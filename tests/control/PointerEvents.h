#pragma once
// Real mouse, wheel and key events sent straight to a widget, as the window
// system would deliver them (no window needs to be shown).

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/QTest>

namespace Pointer {

inline void Send(QWidget& Widget, QEvent::Type Type, QPoint At, Qt::MouseButton Button,
                 Qt::MouseButtons Held, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QMouseEvent Event(Type, QPointF(At), Widget.mapToGlobal(QPointF(At)), Button, Held, Modifiers);
  QCoreApplication::sendEvent(&Widget, &Event);
}

inline void Press(QWidget& Widget, QPoint At, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                  Qt::MouseButton Button = Qt::LeftButton) {
  Send(Widget, QEvent::MouseButtonPress, At, Button, Button, Modifiers);
}

// A move with the left button held.
inline void Drag(QWidget& Widget, QPoint At) {
  Send(Widget, QEvent::MouseMove, At, Qt::NoButton, Qt::LeftButton);
}

// A move without a button.
inline void Hover(QWidget& Widget, QPoint At) {
  Send(Widget, QEvent::MouseMove, At, Qt::NoButton, Qt::NoButton);
}

inline void Release(QWidget& Widget, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
  Send(Widget, QEvent::MouseButtonRelease, At, Button, Qt::NoButton);
}

inline void Click(QWidget& Widget, QPoint At, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  Press(Widget, At, Modifiers);
  Release(Widget, At);
}

// Press, one move to To, release there.
inline void DragFromTo(QWidget& Widget, QPoint From, QPoint To) {
  Press(Widget, From);
  Drag(Widget, To);
  Release(Widget, To);
}

// A wheel turn of Delta eighths of a degree (120 a notch); answers whether
// the widget took the event.
inline bool Wheel(QWidget& Widget, QPoint At, int Delta) {
  QWheelEvent Event(QPointF(At), Widget.mapToGlobal(QPointF(At)), QPoint(), QPoint(0, Delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  Event.setAccepted(false);
  QCoreApplication::sendEvent(&Widget, &Event);
  return Event.isAccepted();
}

inline void Key(QWidget& Widget, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QTest::keyClick(&Widget, Key, Modifiers);
}

} // namespace Pointer
