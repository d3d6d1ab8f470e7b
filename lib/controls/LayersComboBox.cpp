#include "LayersComboBox.h"

#include "Application.h"
#include "Errors.h"
#include "Lumara.h"

#include <QAbstractListModel>
#include <QSignalBlocker>
#include <algorithm>
#include <unordered_map>

// The items of the combo box: one row per layer, with the text it was given
// when made. No widget or item object per row; each change of the layers
// becomes the smallest change of rows, so that the views keep their current
// row and repaint only what moved. The rows are bare layer pointers and the
// texts are found by layer, so a row moved across a long list moves one
// pointer per row passed.
class TLayerItems : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& Parent = QModelIndex()) const override {
    return Parent.isValid() ? 0 : Count();
  }

  [[nodiscard]] QVariant data(const QModelIndex& Index, int Role) const override {
    try {
      if (!Index.isValid() || Index.row() >= Count()) return {};
      TMapLayer* Layer = LayerAt(Index.row());
      switch (Role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
      case Qt::AccessibleTextRole:
        return TextOf(Layer);
      case Qt::UserRole:
        return QVariant::fromValue(static_cast<void*>(Layer));
      default:
        return {};
      }
    } catch (...) {
      Application->HandleException(nullptr);
      return {};
    }
  }

  [[nodiscard]] int Count() const { return static_cast<int>(FRows.size()); }

  [[nodiscard]] TMapLayer* Layer(int Row) const {
    if (Row < 0 || Row >= Count()) RaiseListIndexError(Row);
    return LayerAt(Row);
  }

  [[nodiscard]] int RowOf(const TMapLayer* Layer) const {
    const auto Found = std::find(FRows.begin(), FRows.end(), Layer);
    return Found == FRows.end() ? -1 : static_cast<int>(Found - FRows.begin());
  }

  // Turns the rows into Wanted. The rows that differ lie between a common
  // head and a common tail; an added, deleted, moved or exchanged layer is
  // one inserted, removed or moved row (or two moved rows), whatever the
  // length of the list.
  void Match(const std::vector<TMapLayer*>& Wanted) {
    const int Old = Count();
    const int New = static_cast<int>(Wanted.size());
    int Head = 0;
    while (Head < Old && Head < New && LayerAt(Head) == Wanted[Index(Head)]) ++Head;
    int Tail = 0;
    while (Tail < Old - Head && Tail < New - Head &&
           LayerAt(Old - 1 - Tail) == Wanted[Index(New - 1 - Tail)])
      ++Tail;
    const TSpan Rows{Head, Old - Tail};
    const TSpan Layers{Head, New - Tail};
    if (Rows.Empty() && Layers.Empty()) return;
    if (Rows.Empty()) return InsertNew(Wanted, Layers);
    if (Layers.Empty()) return Remove(Rows);
    if (Rows.Length() == Layers.Length() && MatchByMoves(Wanted, Rows)) return;
    Replace(Wanted, Rows, Layers);
  }

private:
  // The rows or layers [First, End).
  struct TSpan {
    int First;
    int End;
    [[nodiscard]] bool Empty() const { return First >= End; }
    [[nodiscard]] int Length() const { return End - First; }
  };

  static std::size_t Index(int Row) { return static_cast<std::size_t>(Row); }
  [[nodiscard]] TMapLayer* LayerAt(int Row) const { return FRows[Index(Row)]; }
  [[nodiscard]] QString TextOf(const TMapLayer* Layer) const {
    const auto Text = FTexts.find(Layer);
    return Text != FTexts.end() ? Text->second : QString();
  }

  // Rows [First, End) hold the layers Wanted[From...].
  [[nodiscard]] bool RowsHold(int First, int End, const std::vector<TMapLayer*>& Wanted,
                              int From) const {
    return std::equal(FRows.begin() + First, FRows.begin() + End, Wanted.begin() + From);
  }

  // One layer moved to the other end of the span, or the two ends exchanged.
  bool MatchByMoves(const std::vector<TMapLayer*>& Wanted, TSpan Rows) {
    const int First = Rows.First;
    const int Last = Rows.End - 1;
    if (LayerAt(First) == Wanted[Index(Last)] && RowsHold(First + 1, Last + 1, Wanted, First)) {
      MoveRow(First, Last);
      return true;
    }
    if (LayerAt(Last) == Wanted[Index(First)] && RowsHold(First, Last, Wanted, First + 1)) {
      MoveRow(Last, First);
      return true;
    }
    if (LayerAt(First) == Wanted[Index(Last)] && LayerAt(Last) == Wanted[Index(First)] &&
        RowsHold(First + 1, Last, Wanted, First + 1)) {
      MoveRow(Last, First);
      MoveRow(First + 1, Last);
      return true;
    }
    return false;
  }

  // Moves the row From so that it ends up at the row To.
  void MoveRow(int From, int To) {
    if (From == To) return;
    beginMoveRows(QModelIndex(), From, From, QModelIndex(), To > From ? To + 1 : To);
    const auto Begin = FRows.begin();
    if (To > From)
      std::rotate(Begin + From, Begin + From + 1, Begin + To + 1);
    else
      std::rotate(Begin + To, Begin + From, Begin + From + 1);
    endMoveRows();
  }

  // New layers show their name as it is now.
  void InsertNew(const std::vector<TMapLayer*>& Wanted, TSpan Layers) {
    for (int At = Layers.First; At < Layers.End; ++At) {
      TMapLayer* Layer = Wanted[Index(At)];
      FTexts.insert_or_assign(Layer, Layer->DisplayText(Layer->Name()));
    }
    InsertRows(Wanted, Layers);
  }

  // Rows for Wanted's span, at the same index; their texts are known.
  void InsertRows(const std::vector<TMapLayer*>& Wanted, TSpan Layers) {
    beginInsertRows(QModelIndex(), Layers.First, Layers.End - 1);
    FRows.insert(FRows.begin() + Layers.First, Wanted.begin() + Layers.First,
                 Wanted.begin() + Layers.End);
    endInsertRows();
  }

  void Remove(TSpan Rows) {
    beginRemoveRows(QModelIndex(), Rows.First, Rows.End - 1);
    for (int Row = Rows.First; Row < Rows.End; ++Row) FTexts.erase(LayerAt(Row));
    FRows.erase(FRows.begin() + Rows.First, FRows.begin() + Rows.End);
    endRemoveRows();
  }

  // Any other change: the differing rows are made anew, each keeping the
  // text of the item its layer had.
  void Replace(const std::vector<TMapLayer*>& Wanted, TSpan Rows, TSpan Layers) {
    std::unordered_map<const TMapLayer*, QString> Kept;
    for (int Row = Rows.First; Row < Rows.End; ++Row)
      Kept.emplace(LayerAt(Row), TextOf(LayerAt(Row)));
    Remove(Rows);
    for (int At = Layers.First; At < Layers.End; ++At) {
      TMapLayer* Layer = Wanted[Index(At)];
      const auto Known = Kept.find(Layer);
      FTexts.insert_or_assign(Layer, Known != Kept.end() ? Known->second
                                                         : Layer->DisplayText(Layer->Name()));
    }
    InsertRows(Wanted, Layers);
  }

  std::vector<TMapLayer*> FRows; // not owned; dereferenced only while the map lists them
  std::unordered_map<const TMapLayer*, QString> FTexts;
};

void TLayersComboBoxDataLink::MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) {
  TMapDataLink::MapEvent(Event, Sender, Info);
  if (!FLayersComboBox) return;
  switch (Event) {
  case mdlAfterAddLayer:
    if (!dynamic_cast<TMapLayer*>(Sender))
      throw EInvalidCast("The combo box of layers was told of an added layer that is not a layer");
    FLayersComboBox->FollowLayers();
    break;
  case mdlDelLayer:
    // The layer is freed next: its item goes now.
    FLayersComboBox->FollowLayers(dynamic_cast<const TMapLayer*>(Sender));
    break;
  case mdlAfterDelLayer:
  case mdlMoveLayer:
  case mdlExchangeLayer:
    FLayersComboBox->FollowLayers();
    break;
  default:
    break;
  }
}

TLayersComboBox::TLayersComboBox(QWidget* Parent)
    : QComboBox(Parent), FDataLink(std::make_unique<TLayersComboBoxDataLink>()),
      FItems(new TLayerItems(this)) {
  // A drop-down list: the user picks, never types.
  setEditable(false);
  setModel(FItems);
  setMaxVisibleItems(8);
  FDataLink->SetLayersComboBox(this);
  connect(this, &QComboBox::activated, this, [this](int) { UserPicked(); });
}

// The link leaves the map's observers before anything of the control goes,
// so no notification reaches a control being destroyed.
TLayersComboBox::~TLayersComboBox() {
  FDataLink.reset();
  disconnect(FMapGone);
}

TLumara* TLayersComboBox::Map() const { return FDataLink->Map(); }

void TLayersComboBox::SetMap(TLumara* Value) {
  if (!Value) return;
  disconnect(FMapGone);
  FDataLink->SetMap(Value);
  // A map unbinds its links when it is destroyed, but tells them nothing:
  // the items of its layers must go with it.
  FMapGone = connect(Value, &QObject::destroyed, this, [this] { ForgetMap(); });
  FollowLayers();
}

TMapLayer* TLayersComboBox::GetCurrentLayer() const {
  const int Row = currentIndex();
  TLumara* Observed = Map();
  if (Row < 0 || !Observed) return nullptr;
  TMapLayer* Layer = FItems->Layer(Row);
  return Observed->Layers()->IndexOf(Layer) >= 0 ? Layer : nullptr;
}

TMapLayer* TLayersComboBox::ItemLayer(int Index) const { return FItems->Layer(Index); }

std::vector<TMapLayer*> TLayersComboBox::WantedLayers(const TMapLayer* Leaving) const {
  TLumara* Observed = Map();
  if (!Observed) return {};
  std::vector<TMapLayer*> Layers = Observed->Layers()->Listed();
  if (Leaving) std::erase(Layers, Leaving);
  return Layers;
}

void TLayersComboBox::FollowLayers(const TMapLayer* Leaving) {
  const std::vector<TMapLayer*> Wanted = WantedLayers(Leaving);
  const int IndexBefore = currentIndex();
  const QString TextBefore = currentText();
  const TMapLayer* Picked = IndexBefore >= 0 ? FItems->Layer(IndexBefore) : nullptr;
  {
    // Qt picks the first item of an empty combo box and a neighbour of a
    // removed current item; the pick stays with its layer instead, and
    // nobody hears of the steps in between.
    const QSignalBlocker Quiet(this);
    FItems->Match(Wanted);
    const int Row = Picked ? FItems->RowOf(Picked) : -1;
    if (currentIndex() != Row) setCurrentIndex(Row);
  }
  if (currentIndex() != IndexBefore) emit currentIndexChanged(currentIndex());
  if (currentText() != TextBefore) emit currentTextChanged(currentText());
}

// The map's destructor has unbound the link already: with no map the items
// of its layers go, and none of them is touched. Runs inside the map's
// destruction, so nothing may escape.
void TLayersComboBox::ForgetMap() noexcept {
  Guarded(this, [&] {
    disconnect(FMapGone);
    FollowLayers();
  });
}

void TLayersComboBox::UserPicked() {
  Guarded(this, [&] {
    if (FOnClick) FOnClick(this);
    if (FOnChange) FOnChange(this);
  });
}

void TLayersComboBox::showPopup() {
  Guarded(this, [&] {
    if (FOnDropDown) FOnDropDown(this);
  });
  QComboBox::showPopup();
}
