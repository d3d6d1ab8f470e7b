/*
 * A map's layers shown as a one-column table without headers: each row has the layer name at the
 * left and a strip of four cells at the right for the visible, selectable, editable and
 * automatic-label flags, drawn as pictures made in code or as the style's check and radio buttons.
 * TLayerRows keeps only the layer pointers of the last sync, while names and flags are read live
 * from the map by row through LayerOfRow, and TLayerRowDelegate paints each row through DrawItem.
 * The data link turns layer-list events into SyncRows and flag events into a repaint of one row.
 * Qt mouse and key events are run through Guarded into MouseDown, MouseMove, MouseUp and KeyDown:
 * a press on a cell toggles its flag, a press on a name followed by a drag to another row moves
 * that layer there on release, and Delete deletes the selected layer.
 */
#include "LayerCtrl.h"

#include "Application.h"
#include "Lumara.h"
#include "MapLayer.h"

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Each indicator cell is 18 pixels wide, so the strip is 72 pixels and the name area ends 72
// pixels before the row's right edge.
constexpr int CellWidth = 18;
constexpr int StripWidth = 4 * CellWidth;
constexpr int GlyphWidth = 16;
constexpr int GlyphHeight = 13;
constexpr std::uint16_t VkDelete = 46;

// TRect keeps exclusive right and bottom edges: TRect {10, 20, 30, 25} becomes a QRect at (10, 20)
// of 20 x 5.
QRect ToQRect(const TRect& Rect) {
  return {Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top};
}

// The right edge is left plus width because QRect::right() lies one pixel inside the exclusive
// edge.
TRect ToTRect(const QRect& Rect) {
  return {Rect.left(), Rect.top(), Rect.left() + Rect.width(), Rect.top() + Rect.height()};
}

// Half-open like the TRect edges, so a pixel on the border between two cells belongs to only one
// of them.
bool Contains(const TRect& Rect, int X, int Y) {
  return X >= Rect.Left && X < Rect.Right && Y >= Rect.Top && Y < Rect.Bottom;
}

// The eight indicator pictures, drawn in code on a transparent background:
// even indices show a flag that is on, the next odd index the same flag off.
enum TGlyphRole : std::uint8_t { grVisible, grEditable, grSelectable, grAutoLabel };

// The eye: a lid of two curves around an iris and pupil; on is coloured, off is greyed.
void DrawEye(QPainter& P, bool On) {
  QPainterPath Lid;
  Lid.moveTo(1, 6);
  Lid.quadTo(8, -2, 15, 6);
  Lid.quadTo(8, 14, 1, 6);
  P.setPen(QPen(On ? QColor(0, 0, 0) : QColor(128, 128, 128), 1));
  P.setBrush(On ? QColor(255, 255, 255) : QColor(224, 224, 224));
  P.drawPath(Lid);
  P.setBrush(On ? QColor(0, 96, 200) : QColor(160, 160, 160));
  P.drawEllipse(QPoint(8, 6), 3, 3);
  P.setBrush(On ? QColor(0, 0, 0) : QColor(128, 128, 128));
  P.drawEllipse(QPoint(8, 6), 1, 1);
}

// Only the on pencil draws the blue stroke under its tip and fills its body; off is a grey
// outline.
void DrawPencil(QPainter& P, bool On) {
  if (On) {
    P.setPen(QPen(QColor(0, 0, 255), 1));
    P.drawLine(1, 12, 6, 12); // the line being drawn
  }
  const QPolygon Body({QPoint(4, 11), QPoint(13, 2), QPoint(15, 4), QPoint(6, 13)});
  P.setPen(QPen(On ? QColor(0, 0, 0) : QColor(128, 128, 128), 1));
  P.setBrush(On ? QBrush(QColor(255, 200, 0)) : QBrush(Qt::NoBrush));
  P.drawPolygon(Body);
  P.setBrush(On ? QColor(0, 0, 0) : QColor(128, 128, 128));
  P.drawPolygon(QPolygon({QPoint(2, 12), QPoint(4, 11), QPoint(5, 12)}));
}

// The pointer has the same shape in both states; only the ink changes.
void DrawPointer(QPainter& P, bool On) {
  const QColor Ink = On ? QColor(0, 0, 0) : QColor(128, 128, 128);
  P.setPen(QPen(Ink, 1));
  P.setBrush(Ink);
  P.drawPolygon(QPolygon({QPoint(6, 3), QPoint(6, 12), QPoint(8, 10), QPoint(10, 13),
                          QPoint(11, 12), QPoint(9, 9), QPoint(12, 9)}));
  P.drawLine(4, 1, 5, 2); // the click rays
  P.drawLine(2, 4, 4, 4);
  P.drawLine(8, 0, 8, 1);
}

// The tag is filled yellow when on and left unfilled when off.
void DrawTag(QPainter& P, bool On) {
  const QPolygon Tag({QPoint(1, 6), QPoint(5, 2), QPoint(14, 2), QPoint(14, 10), QPoint(5, 10)});
  P.setPen(QPen(On ? QColor(0, 0, 0) : QColor(128, 128, 128), 1));
  P.setBrush(On ? QBrush(QColor(255, 230, 0)) : QBrush(Qt::NoBrush));
  P.drawPolygon(Tag);
  P.setBrush(Qt::NoBrush);
  P.drawEllipse(QPoint(5, 6), 1, 1);
}

// Index / 2 picks the picture by TGlyphRole and Index % 2 its state, so index 5 is the pointer
// drawn off.
QImage MakeGlyph(int Index) {
  QImage Glyph(GlyphWidth, GlyphHeight, QImage::Format_ARGB32_Premultiplied);
  Glyph.fill(Qt::transparent);
  QPainter P(&Glyph);
  const bool On = Index % 2 == 0;
  switch (static_cast<TGlyphRole>(Index / 2)) {
  case grVisible:
    DrawEye(P, On);
    break;
  case grEditable:
    DrawPencil(P, On);
    break;
  case grSelectable:
    DrawPointer(P, On);
    break;
  case grAutoLabel:
    DrawTag(P, On);
    break;
  }
  return Glyph;
}

// The off picture follows its on picture: GlyphIndex(4, false) gives 5.
int GlyphIndex(int OnIndex, bool Flag) { return OnIndex + (Flag ? 0 : 1); }

} // namespace

// The rows: one per layer, keeping only which layer each row showed when the
// rows were last brought in line, so that a change is told to the view as
// the few rows it touches. The layers are compared, never used, through it.
class TLayerRows : public QAbstractListModel {
public:
  explicit TLayerRows(TLayerControl& Control) : FControl(Control) {}

  // The count is the pointers kept at the last Sync, not the map's count, so between a layer
  // change and SyncRows the two can differ.
  [[nodiscard]] int rowCount(const QModelIndex& Parent) const override {
    return Parent.isValid() ? 0 : static_cast<int>(FShown.size());
  }

  // The name is read through the map by row number, not from FShown; an exception from it goes to
  // HandleException and the cell shows nothing.
  [[nodiscard]] QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole && Role != Qt::AccessibleTextRole) return {};
    try {
      if (const TMapLayer* Layer = FControl.LayerOfRow(Index.row()))
        return QString::fromStdString(Layer->Name());
    } catch (...) {
      Application->HandleException(&FControl);
    }
    return {};
  }

  // Rows can be selected but carry no edit or drag flags.
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& Index) const override {
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // Compares the rows with the layers now listed: the unchanged rows at both
  // ends stay; between them, rows are inserted, removed or repainted.
  // Answers where each of Rows went (-1 for one that was removed).
  void Sync(const std::vector<const TMapLayer*>& Layers, std::initializer_list<int*> Rows) {
    // Old rows A B C D against layers A C D: Head is 1, Tail is 2, so OldEnd is 2 and NewEnd 1;
    // row 1 (B) is removed and nothing is inserted.
    const int OldCount = static_cast<int>(FShown.size());
    const int NewCount = static_cast<int>(Layers.size());
    int Head = 0;
    while (Head < OldCount && Head < NewCount && FShown[Head] == Layers[Head]) ++Head;
    // Tail is bounded by what Head left, so the ends never overlap: old A A against new A gives
    // Head 1, Tail 0, and one row removed.
    int Tail = 0;
    while (Tail < OldCount - Head && Tail < NewCount - Head &&
           FShown[OldCount - 1 - Tail] == Layers[NewCount - 1 - Tail])
      ++Tail;
    const int OldEnd = OldCount - Tail;
    const int NewEnd = NewCount - Tail;
    // In A B C D against A D C B, Head is 1 and Tail 0; rows 1 to 3 get the new pointers and one
    // dataChanged.
    if (OldEnd == NewEnd) {
      // Same rows, other layers on some (a move, an exchange, a replacement):
      // the rows keep their places, and the selection its row, and repaint.
      if (Head == OldEnd) return;
      std::copy(Layers.begin() + Head, Layers.begin() + NewEnd, FShown.begin() + Head);
      emit dataChanged(index(Head), index(OldEnd - 1));
      return;
    }
    // A changed middle of another length is told as a removal followed by an insertion.
    if (OldEnd > Head) {
      beginRemoveRows({}, Head, OldEnd - 1);
      FShown.erase(FShown.begin() + Head, FShown.begin() + OldEnd);
      endRemoveRows();
    }
    if (NewEnd > Head) {
      beginInsertRows({}, Head, NewEnd - 1);
      FShown.insert(FShown.begin() + Head, Layers.begin() + Head, Layers.begin() + NewEnd);
      endInsertRows();
    }
    // In the A B C D to A C D example, row 3 becomes 2, row 1 becomes -1 and row 0 stays; a row of
    // -1 stays -1. Rows are not adjusted in the equal-length branch.
    for (int* Row : Rows)
      if (*Row >= OldEnd)
        *Row += NewEnd - OldEnd;
      else if (*Row >= Head)
        *Row = -1;
  }

  void Clear() {
    // Nothing to clear sends no reset to the view.
    if (FShown.empty()) return;
    beginResetModel();
    FShown.clear();
    endResetModel();
  }

  // Compares addresses only; the first row holding the pointer, or -1.
  [[nodiscard]] int RowOf(const TMapLayer* Layer) const {
    const auto Found = std::find(FShown.begin(), FShown.end(), Layer);
    return Found == FShown.end() ? -1 : static_cast<int>(Found - FShown.begin());
  }

private:
  TLayerControl& FControl;
  std::vector<const TMapLayer*> FShown; // compared only, never dereferenced
};

// Paints each row through the control's DrawItem.
class TLayerRowDelegate : public QStyledItemDelegate {
public:
  explicit TLayerRowDelegate(TLayerControl& Control) : FControl(Control) {}

  // odChecked marks the pressed row while it is being dragged; save and restore keep DrawItem's
  // pen, font and clip changes out of the view's painter.
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    Guarded(&FControl, [&] {
      TOwnerDrawState State = 0;
      if (Option.state & QStyle::State_Selected) State |= odSelected;
      if (Option.state & QStyle::State_HasFocus) State |= odFocused;
      if (FControl.FDragPainted && Index.row() == FControl.FCurIndex) State |= odChecked;
      Painter->save();
      // The row starts from the control's background, as an erased window
      // would, whatever highlight the view put under it.
      Painter->fillRect(Option.rect, FControl.palette().color(QPalette::Base));
      FControl.DrawItem(*Painter, Index.row(), ToTRect(Option.rect), State);
      Painter->restore();
    });
  }

  // The header stretches the single column, so only the height counts; FItemHeight is read on each
  // call.
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {1, FControl.FItemHeight};
  }

private:
  TLayerControl& FControl;
};

// Once the control has unbound itself in its destructor, events stop after the base handling. A
// sender that is not a layer becomes null and finds no row in RepaintLayerRow.
void TLayerControlDataLink::MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) {
  TMapDataLink::MapEvent(Event, Sender, Info);
  if (!FLayerControl) return;
  switch (Event) {
  case mdlAfterAddLayer:
  case mdlAfterDelLayer:
  case mdlMoveLayer:
  case mdlExchangeLayer:
    FLayerControl->SyncRows();
    break;
  case mdlLayerVisibleChanged:
  case mdlLayerSelectableChanged:
  case mdlLayerEditableChanged:
  case mdlLayerAutolabelChanged:
    FLayerControl->RepaintLayerRow(dynamic_cast<const TMapLayer*>(Sender));
    break;
  default:
    break;
  }
}

TLayerControl::TLayerControl(QWidget* Parent)
    : QTableView(Parent), FRows(std::make_unique<TLayerRows>(*this)),
      FDelegate(std::make_unique<TLayerRowDelegate>(*this)),
      FDataLink(std::make_unique<TLayerControlDataLink>()) {
  // The link knows its control before any map is set.
  FDataLink->SetLayerControl(this);
  // Built once: 0 and 1 the eye, 2 and 3 the pencil, 4 and 5 the pointer, 6 and 7 the tag, in
  // MakeGlyph's order.
  for (int Index = 0; Index < IndicatorCount; ++Index) FIndicators[Index] = MakeGlyph(Index);
  setModel(FRows.get());
  setItemDelegate(FDelegate.get());
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Names are never edited in place; clicks on the strip toggle flags through MouseDown instead.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Layers are moved by the control's own press, move and release handling, not by Qt drag and
  // drop.
  setDragEnabled(false);
  // A table of one column without headers: unlike a list view, it does not
  // lay out every row again when one is inserted or removed.
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  // A minimum of 1 lets a small ItemHeight hold instead of being raised to the header's minimum.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(FItemHeight);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Moves arrive without a button held, so MouseMove can end a drag and FOnMouseMove sees every
  // move.
  setMouseTracking(true);
}

TLayerControl::~TLayerControl() {
  // No notification may reach the control from here on, nor may the rows
  // outlive the view that shows them.
  FDataLink->SetLayerControl(nullptr);
  FDataLink->SetMap(nullptr);
  disconnect(FMapDestroyed);
  // Pops the drag cursor if a drag is still on, or the application would keep it.
  SetDragCursor(false);
  setModel(nullptr);
  setItemDelegate(nullptr);
}

TLumara* TLayerControl::Map() const { return FDataLink->Map(); }

// A null map is ignored, so the rows cannot be emptied through here. The old map's destroyed
// connection goes first, so its deletion cannot clear the new map's rows.
void TLayerControl::SetMap(TLumara* Value) {
  if (!Value) return;
  disconnect(FMapDestroyed);
  FDataLink->SetMap(Value);
  // The map unbinds the link as it goes; the rows then go with it.
  FMapDestroyed = connect(Value, &QObject::destroyed, this, [this] { ForgetMap(); });
  // A pressed row of the old map must not carry over into the new rows.
  FCurIndex = -1;
  SyncRows();
}

// Called when the map is destroyed: the rows, the pressed row and any drag cursor go; the link is
// left to the map.
void TLayerControl::ForgetMap() {
  FCurIndex = -1;
  FDragPainted = false;
  SetDragCursor(false);
  FRows->Clear();
  viewport()->update();
}

// Writing the current value does nothing; a change repaints the whole viewport.
void TLayerControl::SetGlyphs(bool Value) {
  if (Value == FGlyphs) return;
  FGlyphs = Value;
  InvalidateAll();
}

void TLayerControl::SetDrawHorzLines(bool Value) {
  if (Value == FDrawHorzLines) return;
  FDrawHorzLines = Value;
  InvalidateAll();
}

void TLayerControl::SetDrawVertLines(bool Value) {
  if (Value == FDrawVertLines) return;
  FDrawVertLines = Value;
  InvalidateAll();
}

// Zero and negative heights are ignored; the section size resizes the existing rows too.
void TLayerControl::SetItemHeight(int Value) {
  if (Value <= 0 || Value == FItemHeight) return;
  FItemHeight = Value;
  verticalHeader()->setDefaultSectionSize(Value);
  InvalidateAll();
}

void TLayerControl::InvalidateAll() { viewport()->update(); }

int TLayerControl::Count() const { return FRows->rowCount({}); }

// The current row counts only while it is also selected: after the selection is cleared it may
// stay current but reads -1.
int TLayerControl::ItemIndex() const {
  const QModelIndex Current = selectionModel()->currentIndex();
  return Current.isValid() && selectionModel()->isSelected(Current) ? Current.row() : -1;
}

// Any value outside the rows, -1 included, clears the selection; otherwise the row becomes current
// and the only one selected.
void TLayerControl::SetItemIndex(int Value) {
  if (Value < 0 || Value >= Count()) {
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(FRows->index(Value), QItemSelectionModel::ClearAndSelect);
}

// Reads the map's list by position, so row and layer agree only while the rows are in sync.
TMapLayer* TLayerControl::LayerOfRow(int Index) const {
  const TLumara* Owner = Map();
  if (!Owner || Index < 0 || Index >= Owner->Layers()->Count()) return nullptr;
  return Owner->Layers()->GetLayer(Index);
}

bool TLayerControl::HasLayers() const { return Map() && Map()->Layers()->Count() > 0; }

TMapLayer* TLayerControl::GetCurrentLayer() const { return LayerOfRow(ItemIndex()); }

const QImage& TLayerControl::GetIndicators(int Index) const {
  // at() throws std::out_of_range for an index outside the array.
  return FIndicators.at(static_cast<std::size_t>(Index));
}

// A pointer snapshot of the map's list, empty without a map, which Sync compares with the rows.
void TLayerControl::SyncRows() {
  std::vector<const TMapLayer*> Layers;
  if (const TLumara* Owner = Map()) {
    const TMapLayers& List = *Owner->Layers();
    Layers.reserve(static_cast<std::size_t>(List.Count()));
    for (const TMapLayer& Layer : List) Layers.push_back(&Layer);
  }
  // The selection and the pressed row stay with their layers; a removed
  // selected row leaves no row selected (Qt would select a neighbour).
  int Selected = ItemIndex();
  const int Pressed = FCurIndex;
  FRows->Sync(Layers, {&Selected, &FCurIndex});
  // If the pressed row moved or went, the dragged look is dropped; FCurIndex may now be -1, which
  // MouseUp treats as no drag.
  if (FCurIndex != Pressed) FDragPainted = false;
  // Restores the selection by layer: with A B C and C selected, deleting B leaves Selected at 1; a
  // removed selected row gives -1, which clears.
  if (ItemIndex() != Selected) SetItemIndex(Selected);
}

void TLayerControl::RepaintLayerRow(const TMapLayer* Layer) {
  // RowOf checks the kept pointer and LayerOfRow the map's current list; both must agree.
  const int Row = FRows->RowOf(Layer);
  // A layer no longer listed (handed out of the list) has no row to paint.
  if (Row >= 0 && LayerOfRow(Row) == Layer) RepaintRow(Row);
}

// Only the row's rectangle is repainted; an invalid row gives an empty rectangle.
void TLayerControl::RepaintRow(int Index) { viewport()->update(ToQRect(ItemRect(Index))); }

TRect TLayerControl::ItemRect(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  // visualRect is in viewport coordinates, the same as the mouse positions the handlers receive.
  return ToTRect(visualRect(FRows->index(Index)));
}

TRect TLayerControl::GetNameRect(int Index) const {
  const TRect R = ItemRect(Index);
  // The name starts 4 pixels in and stops where the strip begins.
  return {R.Left + 4, R.Top, R.Right - StripWidth, R.Bottom};
}

TRect TLayerControl::GetIndicatorRect(int Index) const {
  const TRect R = ItemRect(Index);
  return {R.Right - StripWidth + 4, R.Top, R.Right, R.Bottom};
}

namespace {
// Cell Number (0 visible .. 3 automatic labels) of the strip ending at Right.
TRect CellRect(const TRect& Row, int Number) {
  // With the row's right edge at 300 the strip starts at 228; cell 1 starts at 246 and gives {248,
  // Top + 1, 262, Bottom - 1}, a 2-pixel margin on each side.
  const int Left = Row.Right - StripWidth + Number * CellWidth;
  return {Left + 2, Row.Top + 1, Left + CellWidth - 2, Row.Bottom - 1};
}
} // namespace

TRect TLayerControl::GetVisibleRect(int Index) const { return CellRect(ItemRect(Index), 0); }
TRect TLayerControl::GetSelectableRect(int Index) const { return CellRect(ItemRect(Index), 1); }
TRect TLayerControl::GetEditableRect(int Index) const { return CellRect(ItemRect(Index), 2); }
TRect TLayerControl::GetAutolabelRect(int Index) const { return CellRect(ItemRect(Index), 3); }

// The strip is always painted on Base, so the selection shows only on the name; a dragged row
// takes the Button colour over the highlight but keeps the highlighted text colour.
void TLayerControl::DrawItem(QPainter& Canvas, int Index, const TRect& Rect,
                             TOwnerDrawState State) {
  const TMapLayer* Layer = LayerOfRow(Index);
  if (!Layer) return;
  const QPalette& Colors = palette();
  const TRect Strip = {Rect.Right - StripWidth + 4, Rect.Top, Rect.Right, Rect.Bottom};
  Canvas.fillRect(ToQRect(Strip), Colors.color(QPalette::Base));
  QColor Brush = Colors.color(QPalette::Base);
  QColor Text = Colors.color(QPalette::Text);
  if (State & odSelected) {
    Brush = Colors.color(QPalette::Highlight);
    Text = Colors.color(QPalette::HighlightedText);
  }
  if (State & odChecked) Brush = Colors.color(QPalette::Button);
  if (FGlyphs)
    PaintIndicators(Canvas, *Layer, Index);
  else
    PaintButtons(Canvas, *Layer, Index);

  const QRect Name = ToQRect({Rect.Left + 4, Rect.Top, Rect.Right - StripWidth, Rect.Bottom});
  Canvas.fillRect(Name, Brush);
  // The clip cuts a long name at the strip instead of painting over the indicators.
  Canvas.setClipRect(Name);
  Canvas.setPen(Text);
  Canvas.setFont(font());
  Canvas.drawText(Name.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                  QString::fromStdString(Layer->Name()));
  Canvas.setClipping(false);

  // Dotted grid lines: single pixels at odd coordinates, in the pen colour.
  Canvas.setPen(Colors.color(QPalette::WindowText));
  QPolygon Dots;
  if (FDrawHorzLines)
    for (int X = Rect.Left | 1; X <= Rect.Right; X += 2) Dots << QPoint(X, Rect.Bottom - 1);
  if (FDrawVertLines)
    for (int Cell = 0; Cell < 4; ++Cell) {
      // A column of dots at each cell's left edge.
      const int X = Rect.Right - StripWidth + Cell * CellWidth;
      for (int Y = Rect.Top | 1; Y <= Rect.Bottom; Y += 2) Dots << QPoint(X, Y);
    }
  Canvas.drawPoints(Dots);
  // A focused row shows no focus rectangle.
}

void TLayerControl::PaintIndicators(QPainter& Canvas, const TMapLayer& Layer, int Index) {
  const auto Draw = [&](const TRect& Cell, int Glyph) {
    Canvas.drawImage(QPoint(Cell.Left, Cell.Top), FIndicators[static_cast<std::size_t>(Glyph)]);
  };
  // The second argument is the on picture's index: the cell order here (visible, selectable,
  // editable, labels) differs from the picture order.
  Draw(GetVisibleRect(Index), GlyphIndex(0, Layer.Visible()));
  Draw(GetSelectableRect(Index), GlyphIndex(4, Layer.Selectable()));
  Draw(GetEditableRect(Index), GlyphIndex(2, Layer.Editable()));
  Draw(GetAutolabelRect(Index), GlyphIndex(6, Layer.AutoLabel()));
}

void TLayerControl::PaintButtons(QPainter& Canvas, const TMapLayer& Layer, int Index) {
  const auto Draw = [&](const TRect& Cell, QStyle::PrimitiveElement Kind, bool Checked,
                        bool Greyed) {
    QStyleOptionButton Option;
    Option.initFrom(this);
    Option.rect = ToQRect(Cell);
    Option.state = QStyle::State_None;
    Option.state |= Checked ? QStyle::State_On : QStyle::State_Off;
    // A greyed cell is drawn with the disabled colours and without State_Enabled.
    if (Greyed)
      Option.palette.setCurrentColorGroup(QPalette::Disabled);
    else
      Option.state |= QStyle::State_Enabled;
    style()->drawPrimitive(Kind, &Option, &Canvas, this);
  };
  const bool Visible = Layer.Visible();
  Draw(GetVisibleRect(Index), QStyle::PE_IndicatorCheckBox, Visible, false);
  // Selectable is greyed while the layer is editable or hidden.
  Draw(GetSelectableRect(Index), QStyle::PE_IndicatorCheckBox, Layer.Selectable(),
       Layer.Editable() || !Visible);
  // Only one layer of a map is editable: a radio button.
  Draw(GetEditableRect(Index), QStyle::PE_IndicatorRadioButton, Layer.Editable() && Visible,
       !Visible);
  Draw(GetAutolabelRect(Index), QStyle::PE_IndicatorCheckBox, Layer.AutoLabel(), false);
}

// -1 for a point below the last row.
int TLayerControl::RowAt(int X, int Y) const {
  const QModelIndex Index = indexAt(QPoint(X, Y));
  return Index.isValid() ? Index.row() : -1;
}

void TLayerControl::ToggleIndicatorAt(TMapLayer& Layer, int Index, int X, int Y) {
  // At most one flag toggles, for the first cell holding the point; the name and the margins
  // between cells toggle nothing.
  if (Contains(GetVisibleRect(Index), X, Y))
    Layer.SetVisible(!Layer.Visible());
  else if (Contains(GetSelectableRect(Index), X, Y))
    Layer.SetSelectable(!Layer.Selectable());
  else if (Contains(GetEditableRect(Index), X, Y))
    Layer.SetEditable(!Layer.Editable());
  else if (Contains(GetAutolabelRect(Index), X, Y))
    Layer.SetAutoLabel(!Layer.AutoLabel());
}

void TLayerControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The host's handler runs first; a press with no layer under it leaves the drag state as it was.
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
  if (!HasLayers()) return;
  const int Row = RowAt(X, Y);
  TMapLayer* Layer = LayerOfRow(Row);
  if (!Layer) return;
  FDragPainted = false;
  // The geometry is taken before the toggle: its observers may change the rows.
  const bool OnName = Contains(GetNameRect(Row), X, Y);
  ToggleIndicatorAt(*Layer, Row, X, Y);
  // A press on the name records the pressed row, where a drag can start.
  if (OnName) SetCurIndex(Row);
}

void TLayerControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
  if (!HasLayers()) return;
  // A drag starts once the left button is held, a row is pressed and the selection, which follows
  // the pointer, has left it; the pressed row repaints once with the dragged look.
  if ((Shift & ssLeft) && FCurIndex != -1 && ItemIndex() != FCurIndex) {
    SetDragCursor(true);
    if (!FDragPainted) {
      FDragPainted = true;
      RepaintRow(FCurIndex);
    }
    return;
  }
  // Any other move ends the dragged look and restores the cursor.
  if (FDragPainted && FCurIndex >= 0) RepaintRow(FCurIndex);
  FDragPainted = false;
  SetDragCursor(false);
}

void TLayerControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
  SetDragCursor(false);
  if (FDragPainted && FCurIndex >= 0 && FCurIndex < Count()) RepaintRow(FCurIndex);
  FDragPainted = false;
  // The pressed row is cleared first, so the SyncRows that a move sets off sees no pressed row.
  const int Source = std::exchange(FCurIndex, -1);
  if (Source == -1 || !HasLayers()) return;
  // Press on row 1's name, drag to row 3 so the selection follows, release: Move(1, 3). Both are
  // checked against the map's count because the rows can lag.
  const int Target = ItemIndex();
  // Without a selected row there is no place to move to.
  if (Target < 0 || Target == Source) return;
  TMapLayers& Layers = *Map()->Layers();
  if (Source < Layers.Count() && Target < Layers.Count()) Layers.Move(Source, Target);
}

void TLayerControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TLayerControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
  // The host may change Key; setting it to 0 cancels the delete.
  if (Key != VkDelete || !HasLayers()) return;
  const int Row = ItemIndex();
  // Delete with no row selected deletes nothing.
  if (Row >= 0 && Row < Map()->Layers()->Count()) Map()->Layers()->Delete(Row);
}

void TLayerControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TLayerControl::KeyPress(char& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

void TLayerControl::SetDragCursor(bool Dragging) {
  // The override cursor is a stack: push once per drag, pop once.
  if (Dragging == FDragCursor) return;
  FDragCursor = Dragging;
  if (Dragging)
    QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

void TLayerControl::PressAt(TMouseButton Button, TShiftState Shift, int X, int Y) {
  setFocus(Qt::MouseFocusReason);
  // A left press selects the row under it; other buttons leave the selection.
  if (Button == mbLeft) {
    // FLeftHeld marks a left press that began in this control, for the selection following in
    // mouseMoveEvent and for the click on release.
    FLeftHeld = true;
    const int Row = RowAt(X, Y);
    // The selection is set before MouseDown, so handlers see the pressed row selected.
    if (Row >= 0) SetItemIndex(Row);
  }
  MouseDown(Button, Shift, X, Y);
}

void TLayerControl::mousePressEvent(QMouseEvent* Event) {
  // Stays true until release, telling mouseDoubleClickEvent that this press was already handled.
  FPressHeld = true;
  Guarded(this, [&] {
    const QPoint At = Event->position().toPoint();
    PressAt(ButtonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), At.x(),
            At.y());
  });
  Event->accept();
}

void TLayerControl::mouseDoubleClickEvent(QMouseEvent* Event) {
  // The second press of a double click counts once: Qt delivers it as a
  // press followed by this event, unless the press was held back.
  const bool Pressed = FPressHeld;
  FPressHeld = true;
  Guarded(this, [&] {
    if (Event->button() == Qt::LeftButton) DblClick();
    // With a press already handled only DblClick runs; otherwise the double click also counts as a
    // press with ssDouble.
    if (Pressed) return;
    const QPoint At = Event->position().toPoint();
    PressAt(ButtonOf(Event->button()),
            static_cast<TShiftState>(ShiftStateOf(Event->modifiers(), Event->buttons()) | ssDouble),
            At.x(), At.y());
  });
  Event->accept();
}

void TLayerControl::mouseMoveEvent(QMouseEvent* Event) {
  Guarded(this, [&] {
    const QPoint At = Event->position().toPoint();
    // While the left button is held the selection follows the pointer.
    if (FLeftHeld && (Event->buttons() & Qt::LeftButton)) {
      const int Row = RowAt(At.x(), At.y());
      if (Row >= 0 && Row != ItemIndex()) SetItemIndex(Row);
    }
    MouseMove(ShiftStateOf(Event->modifiers(), Event->buttons()), At.x(), At.y());
  });
  Event->accept();
}

void TLayerControl::mouseReleaseEvent(QMouseEvent* Event) {
  FPressHeld = false;
  Guarded(this, [&] {
    const QPoint At = Event->position().toPoint();
    // A click is only a left release of a press that began here; FOnClick runs after MouseUp, so
    // the host sees the list after any move.
    const bool Click = Event->button() == Qt::LeftButton && FLeftHeld;
    if (Event->button() == Qt::LeftButton) FLeftHeld = false;
    MouseUp(ButtonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), At.x(),
            At.y());
    if (Click && FOnClick) FOnClick(this);
  });
  Event->accept();
}

void TLayerControl::keyPressEvent(QKeyEvent* Event) {
  bool PassOn = false;
  Guarded(this, [&] {
    std::uint16_t Key = VirtualKeyOf(Event->key());
    const std::uint16_t Pressed = Key;
    KeyDown(Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    // Navigation keys a handler left alone move the selection as usual.
    PassOn = Key != 0 && Pressed != VkDelete;
    const QString Text = Event->text();
    // KeyPress gets only a single ASCII character, and none when the key was set to 0.
    if (Key != 0 && Text.size() == 1 && Text[0].unicode() < 128) {
      char Char = static_cast<char>(Text[0].unicode());
      KeyPress(Char);
    }
  });
  if (PassOn)
    Guarded(this, [&] { QTableView::keyPressEvent(Event); });
  else
    Event->accept();
}

void TLayerControl::keyReleaseEvent(QKeyEvent* Event) {
  Guarded(this, [&] {
    std::uint16_t Key = VirtualKeyOf(Event->key());
    KeyUp(Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
  });
  Event->accept();
}

void TLayerControl::resizeEvent(QResizeEvent* Event) {
  Guarded(this, [&] {
    QTableView::resizeEvent(Event);
    // The strip is placed from the right edge, so a width change moves it in every row.
    InvalidateAll();
  });
}
