#pragma once
// The layer list: one row per layer of a map, in the order of the map's
// layer list, with the layer's name on the left and four indicators on the
// right (visible, selectable, editable, automatic labels). Clicking an
// indicator toggles the layer's flag, pressing on a name and releasing over
// another row moves that layer there, and the Delete key deletes the
// selected layer. The rows follow the map through an observer; every paint
// reads the layers' current state.

#include "Control.h"
#include "MapDataLinks.h"
#include "Object.h"
#include "Types.h"

#include <QImage>
#include <QMetaObject>
#include <QTableView>
#include <array>
#include <cstdint>
#include <memory>

class TLumara;
class TMapLayer;
class TLayerControl;
class TLayerRows;
class TLayerRowDelegate;
class QPainter;

// How a row is to be painted: selected, in the drag look (checked), focused.
enum TOwnerDrawFlag : std::uint8_t { odSelected = 1, odChecked = 2, odFocused = 4 };
using TOwnerDrawState = std::uint8_t; // a set of TOwnerDrawFlag bits

// The layer list's observer of its map.
class TLayerControlDataLink : public TMapDataLink {
public:
  [[nodiscard]] TLayerControl* LayerControl() const { return FLayerControl; }
  void SetLayerControl(TLayerControl* Value) { FLayerControl = Value; }
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override;

private:
  TLayerControl* FLayerControl = nullptr; // not owned
};

class TLayerControl : public QTableView, public TObject {
  Q_OBJECT
  // The properties a form stores, for Qt Designer and .ui files.
  Q_PROPERTY(bool Glyphs READ Glyphs WRITE SetGlyphs)
  Q_PROPERTY(bool DrawHorzLines READ DrawHorzLines WRITE SetDrawHorzLines)
  Q_PROPERTY(bool DrawVertLines READ DrawVertLines WRITE SetDrawVertLines)
  Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

public:
  static constexpr int IndicatorCount = 8;
  static constexpr int DefaultItemHeight = 15;

  explicit TLayerControl(QWidget* Parent = nullptr);
  ~TLayerControl() override;

  // The observed map: null until assigned, and again once that map is
  // destroyed. Assigning null changes nothing; assigning a map that already
  // holds layers lists them.
  [[nodiscard]] TLumara* Map() const;
  void SetMap(TLumara* Value);
  [[nodiscard]] TLayerControlDataLink* DataLink() const { return FDataLink.get(); }

  [[nodiscard]] bool Glyphs() const { return FGlyphs; }
  void SetGlyphs(bool Value);
  [[nodiscard]] bool DrawHorzLines() const { return FDrawHorzLines; }
  void SetDrawHorzLines(bool Value);
  [[nodiscard]] bool DrawVertLines() const { return FDrawVertLines; }
  void SetDrawVertLines(bool Value);
  [[nodiscard]] int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);

  // The row whose name was pressed (the layer a release moves), -1 when none.
  [[nodiscard]] int CurIndex() const { return FCurIndex; }
  void SetCurIndex(int Value) { FCurIndex = Value; }
  // The number of rows, the selected row (-1 when none) and selecting one.
  [[nodiscard]] int Count() const;
  [[nodiscard]] int ItemIndex() const;
  void SetItemIndex(int Value);
  // The layer of the selected row; null when no row is selected.
  [[nodiscard]] TMapLayer* GetCurrentLayer() const;
  [[nodiscard]] const QImage& GetIndicators(int Index) const;

  // The row's rectangle and the areas inside it (right and bottom exclusive,
  // in viewport coordinates).
  [[nodiscard]] TRect ItemRect(int Index) const;
  [[nodiscard]] TRect GetNameRect(int Index) const;
  [[nodiscard]] TRect GetIndicatorRect(int Index) const;
  [[nodiscard]] TRect GetVisibleRect(int Index) const;
  [[nodiscard]] TRect GetSelectableRect(int Index) const;
  [[nodiscard]] TRect GetEditableRect(int Index) const;
  [[nodiscard]] TRect GetAutolabelRect(int Index) const;

  // Paints one row; rows without a layer paint nothing.
  virtual void DrawItem(QPainter& Canvas, int Index, const TRect& Rect, TOwnerDrawState State);

  [[nodiscard]] const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  [[nodiscard]] const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
  [[nodiscard]] const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
  [[nodiscard]] const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
  [[nodiscard]] const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
  [[nodiscard]] const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
  [[nodiscard]] const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent Value) { FOnKeyUp = std::move(Value); }
  [[nodiscard]] const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent Value) { FOnKeyPress = std::move(Value); }

protected:
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DblClick();
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);

  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  friend class TLayerControlDataLink;
  friend class TLayerRowDelegate;
  friend class TLayerRows;

  // Brings the rows in line with the map's layers, telling the view only
  // about the rows that changed.
  void SyncRows();
  // Asks for a repaint of the one row showing Layer.
  void RepaintLayerRow(const TMapLayer* Layer);
  void RepaintRow(int Index);
  void ForgetMap();
  void PressAt(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The layer shown on row Index, or null when the row has none.
  [[nodiscard]] TMapLayer* LayerOfRow(int Index) const;
  [[nodiscard]] bool HasLayers() const;
  [[nodiscard]] int RowAt(int X, int Y) const;
  void ToggleIndicatorAt(TMapLayer& Layer, int Index, int X, int Y);
  void SetDragCursor(bool Dragging);
  void InvalidateAll();
  void PaintIndicators(QPainter& Canvas, const TMapLayer& Layer, int Index);
  void PaintButtons(QPainter& Canvas, const TMapLayer& Layer, int Index);

  std::unique_ptr<TLayerRows> FRows;
  std::unique_ptr<TLayerRowDelegate> FDelegate;
  std::unique_ptr<TLayerControlDataLink> FDataLink;
  QMetaObject::Connection FMapDestroyed; // forgets the map when it goes
  int FCurIndex = -1;
  bool FDragPainted = false;
  bool FDragCursor = false;
  bool FLeftHeld = false;
  bool FPressHeld = false; // a press came since the last release
  bool FGlyphs = true;
  std::array<QImage, IndicatorCount> FIndicators;
  bool FDrawVertLines = false;
  bool FDrawHorzLines = true;
  int FItemHeight = DefaultItemHeight;
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDblClick;
  TMouseEvent FOnMouseDown;
  TMouseMoveEvent FOnMouseMove;
  TMouseEvent FOnMouseUp;
  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
};
