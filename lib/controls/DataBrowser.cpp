#include "DataBrowser.h"

#include "Application.h"
#include "DateTime.h"
#include "Lumara.h"
#include "MapLayer.h"
#include "MapObject.h"
#include "NumberText.h"
#include "Text.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <string>

namespace {

constexpr int GridRowHeight = 16;
constexpr int GridColWidth = 100;
constexpr std::uint16_t VkReturn = 13;

bool IsNumberType(TDataType Type) {
  return Type == dtFloat || Type == dtDecimal || Type == dtInteger || Type == dtSmallInt;
}

// A date, optionally followed by a time after the first blank.
bool TryStrToDateTime(std::string_view Text, TDateTime& Value) {
  const std::string Trimmed = Trim(Text);
  const std::size_t Blank = Trimmed.find(' ');
  if (Blank == std::string::npos) return TryStrToDate(Trimmed, Value);
  TDateTime Date = 0;
  TDateTime Time = 0;
  if (!TryStrToDate(std::string_view(Trimmed).substr(0, Blank), Date) ||
      !TryStrToTime(std::string_view(Trimmed).substr(Blank + 1), Time))
    return false;
  // The time of day counts forwards even for days before the epoch.
  Value = Date < 0 ? Date - Time : Date + Time;
  return true;
}

// The layer's byte text for typed text: the bytes that read back as exactly
// that text in the layer's character set. False when there are none
// (characters the layer's set cannot hold), so nothing is stored garbled.
bool LayerBytesOf(const TMapLayer& Layer, const QString& Text, std::string& Bytes) {
  for (const QByteArray& Candidate : {Text.toUtf8(), Text.toLatin1()}) {
    Bytes.assign(Candidate.constData(), static_cast<std::size_t>(Candidate.size()));
    if (Layer.DisplayText(Bytes) == Text) return true;
  }
  return false;
}

// Converts Text by the field's type and stores it; false (the field
// unchanged) when the text is not a value of that type.
bool StoreText(const TMapLayer& Layer, TDataField& Field, const QString& Text) {
  const std::string Utf8 = Text.toStdString();
  switch (Field.DataType()) {
  case dtString: {
    std::string Bytes;
    if (!LayerBytesOf(Layer, Text, Bytes)) return false;
    Field.SetAsString(std::move(Bytes));
    return true;
  }
  case dtFloat:
  case dtDecimal: {
    Extended Value = 0;
    if (!TryStrToFloat(Utf8, Value)) return false;
    Field.SetAsFloat(Value);
    return true;
  }
  case dtInteger:
  case dtSmallInt: {
    std::int32_t Value = 0;
    if (!TryStrToInt(Utf8, Value)) return false;
    Field.SetAsInteger(Value);
    return true;
  }
  case dtDateTime: {
    TDateTime Value = 0;
    if (!TryStrToDateTime(Utf8, Value)) return false;
    Field.SetAsDateTime(Value);
    return true;
  }
  case dtDate: {
    TDateTime Value = 0;
    if (!TryStrToDate(Utf8, Value)) return false;
    Field.SetAsDate(Value);
    return true;
  }
  case dtTime: {
    TDateTime Value = 0;
    if (!TryStrToTime(Utf8, Value)) return false;
    Field.SetAsTime(Value);
    return true;
  }
  }
  return false;
}

// The fixed cells: the header row and the row-number column, painted by the
// browser like the data cells.
class TFixedCells : public QHeaderView {
public:
  TFixedCells(Qt::Orientation Orientation, TDataBrowser& Browser)
      : QHeaderView(Orientation, &Browser), FBrowser(Browser) {}

protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int Section) const override {
    Guarded(&FBrowser, [&] {
      const bool Row = orientation() == Qt::Vertical;
      Painter->save();
      FBrowser.DrawCell(*Painter, Row ? 0 : Section + 1, Row ? Section + 1 : 0, Rect, false);
      // The fixed cells' own grid lines, on their right and bottom edges.
      Painter->setPen(palette().color(QPalette::Dark));
      Painter->drawLine(Rect.topRight(), Rect.bottomRight());
      Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());
      Painter->restore();
    });
  }

private:
  TDataBrowser& FBrowser;
};

} // namespace

// The grid's rows and columns over the shown layer: counts only, every
// value read from the layer when asked.
class TDataBrowserModel : public QAbstractTableModel {
public:
  explicit TDataBrowserModel(TDataBrowser& Browser) : FBrowser(Browser) {}

  [[nodiscard]] int rowCount(const QModelIndex& Parent) const override {
    return Parent.isValid() ? 0 : FRows;
  }
  [[nodiscard]] int columnCount(const QModelIndex& Parent) const override {
    return Parent.isValid() ? 0 : FCols;
  }

  [[nodiscard]] QVariant data(const QModelIndex& Index, int Role) const override {
    QVariant Result;
    Guarded(&FBrowser, [&] {
      const int ACol = Index.column() + 1;
      const int ARow = Index.row() + 1;
      if (Role == Qt::DisplayRole || Role == Qt::AccessibleTextRole)
        Result = FBrowser.CellText(ACol, ARow);
      else if (Role == Qt::EditRole)
        Result = FBrowser.GetEditText(ACol, ARow); // text: the editor is a line edit
      else if (Role == Qt::TextAlignmentRole)
        Result = int(FBrowser.CellRightAligned(ACol, ARow) ? Qt::AlignRight : Qt::AlignLeft);
    });
    return Result;
  }

  [[nodiscard]] QVariant headerData(int Section, Qt::Orientation Orientation,
                                    int Role) const override {
    QVariant Result;
    Guarded(&FBrowser, [&] {
      if (Role != Qt::DisplayRole && Role != Qt::AccessibleTextRole) return;
      Result = Orientation == Qt::Horizontal ? FBrowser.CellText(Section + 1, 0)
                                             : FBrowser.CellText(0, Section + 1);
    });
    return Result;
  }

  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& Index) const override {
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FEditable && FBrowser.FieldAt(Index.column() + 1, Index.row() + 1))
      Flags |= Qt::ItemIsEditable;
    return Flags;
  }

  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
    if (Role != Qt::EditRole) return false;
    Guarded(&FBrowser,
            [&] { FBrowser.SetEditText(Index.column() + 1, Index.row() + 1, Value.toString()); });
    emit dataChanged(Index, Index);
    return true;
  }

  void SetEditable(bool Value) { FEditable = Value; }

  // A change of the column count starts afresh; rows come and go at the end
  // otherwise, and what the rows show is read anew at the next paint.
  void Resize(int Rows, int Cols, bool Reset) {
    if (Reset || Cols != FCols) {
      beginResetModel();
      FRows = Rows;
      FCols = Cols;
      endResetModel();
    } else if (Rows > FRows) {
      beginInsertRows({}, FRows, Rows - 1);
      FRows = Rows;
      endInsertRows();
    } else if (Rows < FRows) {
      beginRemoveRows({}, Rows, FRows - 1);
      FRows = Rows;
      endRemoveRows();
    }
  }

private:
  TDataBrowser& FBrowser;
  int FRows = 1;
  int FCols = 1;
  bool FEditable = false;
};

// Paints the data cells through the browser; the editor is the default one
// for text, a line edit.
class TDataBrowserDelegate : public QStyledItemDelegate {
public:
  explicit TDataBrowserDelegate(TDataBrowser& Browser) : FBrowser(Browser) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    Guarded(&FBrowser, [&] {
      Painter->save();
      FBrowser.DrawCell(*Painter, Index.column() + 1, Index.row() + 1, Option.rect,
                        Option.state & QStyle::State_Selected);
      Painter->restore();
    });
  }

private:
  TDataBrowser& FBrowser;
};

void TDataBrowserDataLink::MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) {
  TMapDataLink::MapEvent(Event, Sender, Info);
  if (FDataBrowser) FDataBrowser->MapEvent(Event, Sender);
}

TDataBrowser::TDataBrowser(QWidget* Parent)
    : QTableView(Parent), FDataLink(std::make_unique<TDataBrowserDataLink>()),
      FModel(std::make_unique<TDataBrowserModel>(*this)),
      FDelegate(std::make_unique<TDataBrowserDelegate>(*this)) {
  FDataLink->SetDataBrowser(this);
  setHorizontalHeader(new TFixedCells(Qt::Horizontal, *this)); // owned by the view
  setVerticalHeader(new TFixedCells(Qt::Vertical, *this));
  setModel(FModel.get());
  setItemDelegate(FDelegate.get());
  setCornerButtonEnabled(false);
  setShowGrid(true);
  setWordWrap(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are 16 pixels, below the header's usual minimum; every row the
  // same height, so the header keeps no size per row.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(GridRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(GridColWidth);
  horizontalHeader()->setFixedHeight(GridRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setHighlightSections(false);
  FitNumberColumn();
}

TDataBrowser::~TDataBrowser() {
  // The link leaves the map's observers first: no notification reaches the
  // browser from here on. The layer (maybe gone) is not touched.
  FDataLink.reset();
  QObject::disconnect(FMapGone);
  setItemDelegate(nullptr);
  setModel(nullptr);
}

TMapLayer* TDataBrowser::ShownLayer() const {
  if (!FLayer || !FDataLink || !FDataLink->Map()) return nullptr;
  return FDataLink->Map()->Layers()->IndexOf(FLayer) >= 0 ? FLayer : nullptr;
}

TCustomMapObject* TDataBrowser::ObjectAt(int ARow) const {
  TMapLayer* Shown = ShownLayer();
  if (!Shown || Shown->Fields().Count() == 0) return nullptr;
  if (ARow < 1 || ARow > Shown->GetObjectCount()) return nullptr;
  return Shown->GetObjects(ARow - 1);
}

TDataField* TDataBrowser::FieldAt(int ACol, int ARow) const {
  TCustomMapObject* Object = ObjectAt(ARow);
  if (!Object || ACol < 1 || ACol > Object->Fields().Count()) return nullptr;
  if (ACol > ShownLayer()->Fields().Count()) return nullptr; // no column shows it
  return &Object->Fields().GetFields(ACol - 1);
}

void TDataBrowser::BindMap(TLumara* Map) {
  QObject::disconnect(FMapGone);
  FDataLink->SetMap(Map);
  // A map being destroyed tells nobody; its end as a widget is heard here.
  if (Map) FMapGone = connect(Map, &QObject::destroyed, this, [this] { Forget(); });
}

void TDataBrowser::SetLayer(TMapLayer* Value) {
  if (Value == FLayer) return;
  HideEditor();
  FLayer = Value;
  // Every shown layer is observed, one without field definitions too, so
  // that its deletion is heard.
  BindMap(Value ? dynamic_cast<TLumara*>(Value->Map()) : nullptr);
  SyncShape(true);
  if (model()->rowCount() > 0 && model()->columnCount() > 0) {
    setCurrentIndex(model()->index(0, 0));
    scrollToTop();
    horizontalScrollBar()->setValue(0);
  }
  viewport()->update();
}

void TDataBrowser::Forget() {
  FLayer = nullptr;
  FForgetQueued = false;
  HideEditor();
  BindMap(nullptr);
  SyncShape(true);
  viewport()->update();
}

void TDataBrowser::SyncShape(bool Reset) {
  TMapLayer* Shown = ShownLayer();
  const bool HasRows = Shown && Shown->Fields().Count() > 0 && Shown->GetObjectCount() > 0;
  // A blank grid keeps one blank data cell.
  const int Rows = HasRows ? Shown->GetObjectCount() : 1;
  const int Cols = HasRows ? Shown->Fields().Count() : 1;
  if (!Reset && (Cols != FModel->columnCount({}))) HideEditor();
  FModel->Resize(Rows, Cols, Reset);
  FitNumberColumn();
}

void TDataBrowser::FitNumberColumn() {
  const int Count = std::max(0, RowCount() - 1);
  verticalHeader()->setFixedWidth(
      fontMetrics().horizontalAdvance(QStringLiteral(" %1 ").arg(Count)));
}

int TDataBrowser::ColCount() const { return FModel->columnCount({}) + 1; }
int TDataBrowser::RowCount() const { return FModel->rowCount({}) + 1; }
int TDataBrowser::Col() const { return std::max(0, currentIndex().column()) + 1; }
int TDataBrowser::Row() const { return std::max(0, currentIndex().row()) + 1; }

void TDataBrowser::SetCol(int Value) {
  setCurrentIndex(model()->index(std::max(0, currentIndex().row()), Value - 1));
}

void TDataBrowser::SetRow(int Value) {
  setCurrentIndex(model()->index(Value - 1, std::max(0, currentIndex().column())));
}

int TDataBrowser::TopRow() const { return std::max(0, rowAt(0)) + 1; }
int TDataBrowser::LeftCol() const { return std::max(0, columnAt(0)) + 1; }
int TDataBrowser::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }
int TDataBrowser::DefaultColWidth() const { return horizontalHeader()->defaultSectionSize(); }
void TDataBrowser::SetDefaultRowHeight(int Value) {
  // The field names' row is a row of the grid like the others.
  verticalHeader()->setDefaultSectionSize(Value);
  horizontalHeader()->setFixedHeight(Value);
}
void TDataBrowser::SetDefaultColWidth(int Value) {
  horizontalHeader()->setDefaultSectionSize(Value);
}

int TDataBrowser::ColWidth(int ACol) const {
  return ACol == 0 ? verticalHeader()->width() : columnWidth(ACol - 1);
}

QString TDataBrowser::CellText(int ACol, int ARow) const {
  TMapLayer* Shown = ShownLayer();
  if (!Shown || Shown->Fields().Count() == 0 || Shown->GetObjectCount() == 0) return {};
  if (ACol == 0) return ARow == 0 ? QString() : QString::number(ARow);
  if (ARow == 0)
    return ACol <= Shown->Fields().Count()
               ? Shown->DisplayText(Shown->Fields().GetFields(ACol - 1).Name())
               : QString();
  const TDataField* Field = FieldAt(ACol, ARow);
  return Field ? Shown->DisplayText(Field->GetAsString()) : QString();
}

bool TDataBrowser::CellRightAligned(int ACol, int ARow) const {
  const TDataField* Field = ARow >= 1 && ACol >= 1 ? FieldAt(ACol, ARow) : nullptr;
  return Field && IsNumberType(Field->DataType());
}

bool TDataBrowser::RowNumberBold(int ARow) const {
  const TCustomMapObject* Object = ObjectAt(ARow);
  return Object && Object->GetSelected();
}

void TDataBrowser::DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect,
                            bool Selected) {
  const bool Fixed = ACol == 0 || ARow == 0;
  const QPalette::ColorRole Back =
      Fixed ? QPalette::Button : (Selected ? QPalette::Highlight : QPalette::Base);
  const QPalette::ColorRole Fore =
      Fixed ? QPalette::ButtonText : (Selected ? QPalette::HighlightedText : QPalette::Text);
  Canvas.setClipRect(Rect);
  Canvas.fillRect(Rect, palette().color(Back));
  const QString Text = CellText(ACol, ARow);
  if (Text.isEmpty()) return;
  QFont Font = font();
  Font.setBold(ACol == 0 && RowNumberBold(ARow));
  Canvas.setFont(Font);
  Canvas.setPen(palette().color(Fore));
  const QFontMetrics Metrics(Font);
  const int X = CellRightAligned(ACol, ARow) ? Rect.right() - 1 - Metrics.horizontalAdvance(Text)
                                             : Rect.left() + 1;
  Canvas.drawText(X, Rect.top() + 1 + Metrics.ascent(), Text);
}

void TDataBrowser::DrawRow(int ARow) {
  const int Row = ARow - 1;
  if (Row < 0 || Row >= FModel->rowCount({})) return;
  const int Top = rowViewportPosition(Row);
  verticalHeader()->viewport()->repaint(0, Top, verticalHeader()->width(), rowHeight(Row));
  viewport()->repaint(0, Top, viewport()->width(), rowHeight(Row));
}

QString TDataBrowser::GetEditText(int ACol, int ARow) const {
  const TDataField* Field = FieldAt(ACol, ARow);
  return Field ? ShownLayer()->DisplayText(Field->GetAsString()) : QString();
}

void TDataBrowser::SetEditText(int ACol, int ARow, const QString& Value) {
  TDataField* Field = FieldAt(ACol, ARow);
  if (!Field) return;
  // Text that is not a value of the field's type is dropped without a word.
  (void)StoreText(*ShownLayer(), *Field, Value);
}

bool TDataBrowser::SelectCell(int, int) { return true; }

void TDataBrowser::SelectCurrentObject(bool Zoom) {
  TCustomMapObject* Object = ObjectAt(Row());
  if (!Object) return;
  TLumara* Map = FDataLink->Map();
  // The handlers of the selection may try to delete the object: it stays
  // while it is worked on.
  const TCustomMapObject::TPin Pin(*Object);
  Object->Select();
  if (Zoom) {
    Map->Selection()->Zoom();
    return;
  }
  const TMapBounds Bounds = Object->GetBounds();
  const TMapBounds View = Map->GetViewBounds();
  if (View.MinX <= Bounds.MinX && Bounds.MaxX <= View.MaxX && View.MinY <= Bounds.MinY &&
      Bounds.MaxY <= View.MaxY)
    return;
  const TUpdateBracket Update(Map);
  Map->SetCenterX((Object->GetBounds().MinX + Object->GetBounds().MaxX) / 2);
  Map->SetCenterY((Object->GetBounds().MinY + Object->GetBounds().MaxY) / 2);
}

void TDataBrowser::SetAlwaysShowEditor(bool Value) {
  FAlwaysShowEditor = Value;
  UpdateEditTriggers();
}

void TDataBrowser::UpdateEditTriggers() {
  if (!FEditing) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    return;
  }
  EditTriggers Triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed;
  if (FAlwaysShowEditor) Triggers |= QAbstractItemView::CurrentChanged;
  setEditTriggers(Triggers);
}

void TDataBrowser::SetEditing(bool Value, bool RestoreRowSelect) {
  FEditing = Value;
  FModel->SetEditable(Value);
  if (Value) {
    FRowSelect = false;
    setSelectionBehavior(QAbstractItemView::SelectItems);
  } else if (RestoreRowSelect) {
    FRowSelect = true;
    setSelectionBehavior(QAbstractItemView::SelectRows);
  }
  UpdateEditTriggers();
}

void TDataBrowser::ShowEditor() {
  if (EditorShown()) return; // moving to the cell opened it already
  const QModelIndex Current = currentIndex();
  if (Current.isValid() && (model()->flags(Current) & Qt::ItemIsEditable)) edit(Current);
}

void TDataBrowser::HideEditor() {
  if (state() != QAbstractItemView::EditingState) return;
  // What was typed so far is kept, as the editor would keep it on leaving.
  if (QWidget* Editor = indexWidget(currentIndex())) {
    commitData(Editor);
    closeEditor(Editor, QAbstractItemDelegate::NoHint);
  }
}

void TDataBrowser::MapEvent(TMapDataLinkEvent Event, TObject* Sender) {
  switch (Event) {
  case mdlDelLayer:
    if (Sender == FLayer && FLayer) {
      SetEditing(false, false);
      HideEditor();
      Forget();
    }
    break;
  case mdlLayerEditableChanged:
    if (const auto* Changed = dynamic_cast<const TMapLayer*>(Sender)) {
      if (Changed->Editable()) {
        SetEditing(true, false);
        if (model()->rowCount() > 0) setCurrentIndex(model()->index(TopRow() - 1, 0));
        viewport()->update();
        ShowEditor();
      } else {
        HideEditor();
        SetEditing(false, true);
      }
    }
    break;
  case mdlAddObject:
  case mdlRemoveObject:
    // Whatever object came or went: rows follow the shown layer's count.
    if (ShownLayer()) {
      SyncShape(false);
      viewport()->update();
      verticalHeader()->viewport()->update();
    }
    break;
  case mdlAddSelection:
  case mdlDelSelection:
    // The bold row numbers follow the selection.
    if (ShownLayer()) verticalHeader()->viewport()->update();
    break;
  default:
    break;
  }
}

void TDataBrowser::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
  if (Key == VkReturn) SelectCurrentObject((Shift & ssCtrl) != 0);
}

void TDataBrowser::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
  SelectCurrentObject(false);
}

void TDataBrowser::keyPressEvent(QKeyEvent* Event) {
  Guarded(this, [&] {
    const std::uint16_t Pressed = VirtualKeyOf(Event->key());
    std::uint16_t Key = Pressed;
    if (Pressed != 0) KeyDown(Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    // Enter is the browser's own, and a key the host cleared is done with;
    // the rest navigates (or starts editing).
    if (Pressed == VkReturn || (Pressed != 0 && Key == 0)) {
      Event->accept();
      return;
    }
    QTableView::keyPressEvent(Event);
  });
}

void TDataBrowser::mouseDoubleClickEvent(QMouseEvent* Event) {
  Guarded(this, [&] {
    QTableView::mouseDoubleClickEvent(Event);
    if (Event->button() == Qt::LeftButton && indexAt(Event->position().toPoint()).isValid())
      DblClick();
  });
}

bool TDataBrowser::viewportEvent(QEvent* Event) {
  // A layer that left the map unannounced (taken out of its list) is
  // forgotten once the paint that found it gone is over.
  if (Event->type() == QEvent::Paint && FLayer && !ShownLayer() && !FForgetQueued) {
    FForgetQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { Forget(); }, Qt::QueuedConnection);
  }
  return QTableView::viewportEvent(Event);
}
