#pragma once
// A drop-down list of the layers of one map, for the user to pick a layer
// from. The items follow the map's layers through its notifications: one item
// per layer, in the layer order; an item shows the layer's name as it was when
// the item was made, and carries the layer itself.

#include "Control.h"
#include "MapDataLinks.h"

#include <QComboBox>
#include <QMetaObject>
#include <memory>
#include <vector>

class TLumara;
class TMapLayer;
class TLayersComboBox;
class TLayerItems;

// The combo box's observer of its map.
class TLayersComboBoxDataLink : public TMapDataLink {
public:
  TLayersComboBoxDataLink() = default;

  // Brings the items in step after a layer was added, is about to be deleted,
  // was deleted, moved or exchanged. An added-layer notification whose
  // sender is not a layer raises EInvalidCast.
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override;

  [[nodiscard]] TLayersComboBox* LayersComboBox() const { return FLayersComboBox; }
  void SetLayersComboBox(TLayersComboBox* Value) { FLayersComboBox = Value; }

private:
  TLayersComboBox* FLayersComboBox = nullptr; // not owned; may be null
};

class TLayersComboBox : public QComboBox, public TObject {
  Q_OBJECT
  // The property a form stores, for Qt Designer and .ui files.
  Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)

public:
  explicit TLayersComboBox(QWidget* Parent = nullptr);
  ~TLayersComboBox() override;
  TLayersComboBox(const TLayersComboBox&) = delete;
  TLayersComboBox& operator=(const TLayersComboBox&) = delete;

  // The observed map; null until one is assigned, and again once it is
  // destroyed (the items go with it).
  [[nodiscard]] TLumara* Map() const;
  // Observes Value and lists the layers it holds; null is ignored.
  void SetMap(TLumara* Value);
  [[nodiscard]] TLayersComboBoxDataLink* DataLink() const { return FDataLink.get(); }

  // The layer of the picked item; null when nothing is picked or the layer is
  // no longer in the map.
  [[nodiscard]] TMapLayer* GetCurrentLayer() const;
  // The picked item, -1 for none. Only the user and the host pick.
  [[nodiscard]] int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int Value) { setCurrentIndex(Value); }
  [[nodiscard]] int ItemCount() const { return count(); }
  // The layer an item stands for (not dereferenced by the control itself).
  [[nodiscard]] TMapLayer* ItemLayer(int Index) const;
  [[nodiscard]] QString ItemText(int Index) const { return itemText(Index); }

  // Items shown at once in the open list.
  [[nodiscard]] int DropDownCount() const { return maxVisibleItems(); }
  void SetDropDownCount(int Value) { setMaxVisibleItems(Value); }

  // Raised when the user picks an item (with the mouse, the keys or the
  // wheel): OnClick, then OnChange. Never for a pick made by the host or for
  // items that follow the layers.
  [[nodiscard]] const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  [[nodiscard]] const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  // Raised before the list opens.
  [[nodiscard]] const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(TNotifyEvent Value) { FOnDropDown = std::move(Value); }

  void showPopup() override;

private:
  friend class TLayersComboBoxDataLink;

  // Makes the items match the map's layers (none without a map), leaving out
  // Leaving, a layer about to be freed. Keeps the picked layer picked, or
  // picks nothing when it went.
  void FollowLayers(const TMapLayer* Leaving = nullptr);
  [[nodiscard]] std::vector<TMapLayer*> WantedLayers(const TMapLayer* Leaving) const;
  void ForgetMap() noexcept;
  void UserPicked();

  std::unique_ptr<TLayersComboBoxDataLink> FDataLink;
  TLayerItems* FItems; // owned by the combo box as its Qt child
  QMetaObject::Connection FMapGone;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDropDown;
};
