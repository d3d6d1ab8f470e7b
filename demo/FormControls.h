#pragma once
// The plain controls of the demo's window in the framework's terms: a tool
// button that carries a tag, and a panel that asks its layout for a given
// size (a splitter gives it that size first and the rest to its neighbour).

#include "Object.h"

#include <QFrame>
#include <QSize>
#include <QToolButton>

class TToolButton : public QToolButton, public TObject {
public:
  explicit TToolButton(QWidget* Parent = nullptr) : QToolButton(Parent) {}

  [[nodiscard]] int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  int FTag = 0;
};

class TPanel : public QFrame, public TObject {
public:
  explicit TPanel(QWidget* Parent = nullptr) : QFrame(Parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); // the lowered bevel
  }

  // The width and height the panel asks for; an invalid size asks what the
  // contents ask.
  void SetPreferredSize(QSize Value) {
    FPreferredSize = Value;
    updateGeometry();
  }
  [[nodiscard]] QSize sizeHint() const override {
    return FPreferredSize.isValid() ? FPreferredSize : QFrame::sizeHint();
  }

private:
  QSize FPreferredSize;
};
