#include "MapLayer.h"

#include "Application.h"
#include "Errors.h"
#include "FileNames.h"
#include "TraceMessage.h"

#include <cmath>

// Layers made by the layer list always have a map; one without a map (made
// in code and not yet listed, or handed back by the list) skips every
// map-related step.

namespace {

[[noreturn]] void RaisePinned(const std::string& What) {
  throw EInvalidOperation("Cannot delete " + What + " while an operation is under way on it");
}

std::string LayerText(const TMapLayer& Layer) { return "layer \"" + Layer.Name() + "\""; }

} // namespace

TMapLayer::TMapLayer() = default;

// The layer has left its list; its objects go the way objects go. Nothing
// a handler raises here leaves the destructor.
TMapLayer::~TMapLayer() {
  FDestroying = true;
  const TInUse Busy(FUseCount);
  if (TMapHost* Map = LiveMap(FMap)) {
    Guarded(this, [&] {
      bool Ignored = true;
      Map->BeforeDelLayer(this, false, Ignored);
    });
  }
  while (!FObjects.empty()) {
    try {
      DeleteObjects();
    } catch (...) {
      Application->HandleException(this);
      // A pinned object cannot outlive its layer: it goes without handlers.
      for (const std::unique_ptr<TCustomMapObject>& Object : FObjects) Object->FUseCount = 0;
    }
  }
}

void TMapLayer::Notify(TMapDataLinkEvent Event) {
  if (TMapHost* Map = LiveMap(FMap)) Map->Notify(Event, this);
}

void TMapLayer::SetMap(TMapHost* Value) {
  if (Value == FMap) return;
  if (TMapHost* Previous = LiveMap(FMap)) Previous->ForgetLayer(this);
  FMap = Value;
  for (const std::unique_ptr<TCustomMapObject>& Object : FObjects) Object->FMap = Value;
}

// The defaults may have changed through the references they hand out, so
// they are compared each time.
const TSharedStyles& TMapLayer::SharedDefaults() {
  const TStyles& Shared = FSharedDefaults.Get();
  if (!(Shared.Pen == FDefaultPen && Shared.Brush == FDefaultBrush && Shared.Font == FDefaultFont))
    FSharedDefaults = TSharedStyles({FDefaultPen, FDefaultBrush, FDefaultFont});
  return FSharedDefaults;
}

TCustomMapObject* TMapLayer::NewObject(TMapObjectClass Class) {
  std::unique_ptr<TCustomMapObject> Object = Class();
  Object->SetStyles(SharedDefaults());
  return AddObject(std::move(Object));
}

TCustomMapObject* TMapLayer::AddObject(std::unique_ptr<TCustomMapObject> MapObject) {
  if (!MapObject) throw EInvalidOperation("Cannot add an empty object to " + LayerText(*this));
  if (FDestroying)
    throw EInvalidOperation("Cannot add an object to " + LayerText(*this) + " while it is deleted");
  const TInUse Busy(FUseCount);
  TCustomMapObject* Object = FObjects.emplace_back(std::move(MapObject)).get();
  Object->FListed = true;
  Object->SetMap(FMap);
  Object->SetLayer(this);
  Object->Fields().Assign(FFields);
  {
    const TCustomMapObject::TPin Pinned(*Object);
    Notify(mdlAddObject);
  }
  // Drawn at once only where the layer's own paint would draw it.
  if (TMapHost* Map = LiveMap(FMap); Map && !Map->InUpdate() && FVisible && ValidZoom())
    Object->Paint();
  return Object;
}

int TMapLayer::IndexOfObject(const TCustomMapObject* MapObject) const {
  // Objects mostly leave from the end: look there first.
  if (!FObjects.empty() && FObjects.back().get() == MapObject) return GetObjectCount() - 1;
  for (std::size_t Index = 0; Index < FObjects.size(); ++Index)
    if (FObjects[Index].get() == MapObject) return static_cast<int>(Index);
  return -1;
}

std::unique_ptr<TCustomMapObject> TMapLayer::TakeOut(int Index) {
  std::unique_ptr<TCustomMapObject> Object = std::move(FObjects[static_cast<std::size_t>(Index)]);
  FObjects.erase(FObjects.begin() + Index);
  Object->FListed = false;
  return Object;
}

int TMapLayer::RemoveObject(TCustomMapObject* MapObject) {
  const int Index = IndexOfObject(MapObject);
  if (Index < 0) return -1;
  if (MapObject->FUseCount > 0) RaisePinned("an object of " + LayerText(*this));
  TakeOut(Index).release(); // the caller takes the object over
  MapObject->SetMap(nullptr);
  MapObject->SetLayer(nullptr);
  return Index;
}

void TMapLayer::DeleteObject(int Index) {
  if (Index != -1) {
    if (Index < 0 || Index >= GetObjectCount()) RaiseListIndexError(Index);
    if (FObjects[static_cast<std::size_t>(Index)]->FUseCount > 0)
      RaisePinned("an object of " + LayerText(*this));
    const TInUse Busy(FUseCount);
    // Out of the list first, so the object's destruction finds nothing to remove.
    std::unique_ptr<TCustomMapObject> Object = TakeOut(Index);
    Object->BeforeDestruction();
  }
  if (TMapHost* Map = LiveMap(FMap)) Map->DoUpdate(true);
}

void TMapLayer::DeleteObjects() {
  const TInUse Busy(FUseCount);
  std::vector<TCustomMapObject*> Doomed;
  Doomed.reserve(FObjects.size());
  for (const std::unique_ptr<TCustomMapObject>& Object : FObjects) Doomed.push_back(Object.get());
  for (auto Object = Doomed.rbegin(); Object != Doomed.rend(); ++Object)
    if (const int Index = IndexOfObject(*Object); Index >= 0) DeleteObject(Index);
}

TCustomMapObject* TMapLayer::GetObjects(int Index) const {
  if (Index < 0 || Index >= GetObjectCount()) RaiseListIndexError(Index);
  return FObjects[static_cast<std::size_t>(Index)].get();
}

void TMapLayer::SetObjects(int Index, const TCustomMapObject& Value) {
  const TCustomMapObject* Dest = GetObjects(Index);
  RaiseAssignError(typeid(Value), typeid(*Dest));
}

void TMapLayer::RemoveFromSelection() {
  if (TMapHost* Map = LiveMap(FMap)) Map->UnselectLayer(this);
}

void TMapLayer::SetVisible(bool Value) {
  const TInUse Busy(FUseCount);
  FVisible = Value;
  if (!Value) {
    FEditable = false;
    RemoveFromSelection();
  }
  if (TMapHost* Map = LiveMap(FMap)) Map->DoUpdate(true);
  Notify(mdlLayerVisibleChanged);
}

void TMapLayer::SetEditable(bool Value) {
  const TInUse Busy(FUseCount);
  FEditable = Value && FVisible;
  if (FEditable) {
    FSelectable = true;
    if (TMapHost* Map = LiveMap(FMap)) {
      // Each other layer tells the observers, who may add, move or delete
      // layers: walk the layers listed now and skip those that left.
      TMapLayers& Layers = *Map->Layers();
      for (TMapLayer* Other : Layers.Listed())
        if (Other != this && Layers.IndexOf(Other) >= 0 && Other->Editable())
          Other->SetEditable(false);
    }
  }
  Notify(mdlLayerEditableChanged);
}

void TMapLayer::SetSelectable(bool Value) {
  const TInUse Busy(FUseCount);
  FSelectable = FEditable || (Value && FVisible);
  if (!FSelectable) RemoveFromSelection();
  Notify(mdlLayerSelectableChanged);
}

// The switch is drawn now: turning it asks for the repaint before the
// observers hear of it (they may delete the layer).
void TMapLayer::SetAutoLabel(bool Value) {
  const TInUse Busy(FUseCount);
  const bool Changed = FAutoLabel != Value;
  FAutoLabel = Value;
  if (TMapHost* Map = LiveMap(FMap); Map && Changed) Map->DoUpdate(true);
  Notify(mdlLayerAutolabelChanged);
}

void TMapLayer::LabelsChanged() {
  if (TMapHost* Map = LiveMap(FMap); Map && FAutoLabel) Map->DoUpdate(true);
}

void TMapLayer::SetLabelField(std::string Value) {
  if (FLabelField == Value) return;
  FLabelField = std::move(Value);
  LabelsChanged();
}

void TMapLayer::SetLabelPriorityField(std::string Value) {
  if (FLabelPriorityField == Value) return;
  FLabelPriorityField = std::move(Value);
  LabelsChanged();
}

void TMapLayer::SetLabelHalo(bool Value) {
  if (FLabelHalo == Value) return;
  FLabelHalo = Value;
  LabelsChanged();
}

bool TMapLayer::ValidZoom() const {
  if (FMinZoom == 0 && FMaxZoom == 0) return true;
  if (!FMap) return false;
  const Extended Zoom = FMap->Zoom();
  return FMinZoom != 0 && FMinZoom <= Zoom && FMaxZoom != 0 && Zoom <= FMaxZoom;
}

void TMapLayer::Paint() {
  TMapHost* Map = LiveMap(FMap);
  if (!Map || !FVisible || !ValidZoom()) return;
  // Objects lie apart in memory and a paint reads a little of each: asking
  // for a few objects ahead hides most of the wait for each one.
  constexpr int Ahead = 8;
  auto Next = FObjects.begin();
  for (int Index = 0; Index < Ahead && Next != FObjects.end(); ++Index) ++Next;
  for (const std::unique_ptr<TCustomMapObject>& Object : FObjects) {
    if (Next != FObjects.end()) {
      const auto* Bytes = reinterpret_cast<const char*>(Next->get());
      for (std::size_t Line = 0; Line < sizeof(TCustomMapObject); Line += 64)
        __builtin_prefetch(Bytes + Line);
      ++Next;
    }
    Object->Paint();
  }
}

void TMapLayer::PaintSelection() {
  TMapHost* Map = LiveMap(FMap);
  if (!Map || !FVisible || !ValidZoom() || !Map->PaintContext().FastSelection) return;
  for (const std::unique_ptr<TCustomMapObject>& Object : FObjects)
    if (Object->GetSelected()) Object->DrawSelection();
}

void TMapLayer::Zoom() {
  TMapHost* Map = LiveMap(FMap);
  if (!Map || FObjects.empty()) return;
  std::vector<TCustomMapObject*> Objects;
  Objects.reserve(FObjects.size());
  for (const std::unique_ptr<TCustomMapObject>& Object : FObjects) Objects.push_back(Object.get());
  Map->ZoomToObjects(Objects);
}

bool TMapLayer::SaveToFile(const std::string&) { return true; }

TMapLayers::~TMapLayers() {
  // Only a map being destroyed frees its list, and it tells nobody: no
  // handler runs that could pin a layer or add one.
  while (!FLayers.empty()) Destroy(Count() - 1);
}

void TMapLayers::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
}

// The new layer cannot be deleted by the handlers that are told of it, so
// the caller always gets it back alive.
TMapLayer* TMapLayers::Announce(TMapLayer* Layer) {
  if (TMapHost* Map = LiveMap(FMap)) {
    const TInUse Busy = Layer->Pin();
    Map->LayerAdded(Layer);
    Map->Notify(mdlAfterAddLayer, Layer);
  }
  return Layer;
}

namespace {
void LoadIfExists(TMapLayer& Layer, const std::string& FileName, const std::string& Name,
                  TLoadMode Mode) {
  if (FileName.empty()) return;
  if (FileExists(FileName))
    Layer.LoadFromFile(FileName, Name, Mode);
  else
    TraceMessage("File \"%S\" does not exists!", {FileName});
}
} // namespace

TMapLayer* TMapLayers::Add(const std::string& FileName, const std::string& Name, TLoadMode Mode) {
  TMapLayer* Layer = FLayers.emplace_back(std::make_unique<TMapLayer>()).get();
  Layer->SetName(Name);
  Layer->SetMap(FMap);
  LoadAndAnnounce(*Layer, FileName, Name, Mode);
  return Layer;
}

TMapLayer* TMapLayers::Insert(const std::string& FileName, int Index, TLoadMode Mode) {
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  auto Layer = std::make_unique<TMapLayer>();
  Layer->SetMap(FMap);
  TMapLayer* Inserted = FLayers.insert(FLayers.begin() + Index, std::move(Layer))->get();
  LoadAndAnnounce(*Inserted, FileName, "", Mode);
  return Inserted;
}

// A load that fails keeps what it read, and the layer stays in the list: it
// is announced like any other, so that everyone who lists the layers lists
// it too, and then the error goes on to the caller.
void TMapLayers::LoadAndAnnounce(TMapLayer& Layer, const std::string& FileName,
                                 const std::string& Name, TLoadMode Mode) {
  try {
    LoadIfExists(Layer, FileName, Name, Mode);
  } catch (...) {
    Announce(&Layer);
    throw;
  }
  Announce(&Layer);
}

void TMapLayers::Destroy(int Index) noexcept {
  // Out of the list before it is freed, so that nobody called during its
  // destruction meets it there half destroyed.
  std::unique_ptr<TMapLayer> Doomed = std::move(FLayers[static_cast<std::size_t>(Index)]);
  FLayers.erase(FLayers.begin() + Index);
  Doomed.reset();
}

void TMapLayers::Delete(int Index) {
  CheckIndex(Index);
  TMapLayer* Layer = GetLayer(Index);
  if (Layer->Pinned()) RaisePinned(LayerText(*Layer));
  TMapHost* Map = LiveMap(FMap);
  if (Map) {
    // The handlers cannot delete the layer under us; they may move it.
    const TInUse Busy = Layer->Pin();
    bool AllowDelete = true;
    Map->BeforeDelLayer(Layer, true, AllowDelete);
    if (!AllowDelete) return;
    Map->Notify(mdlDelLayer, Layer);
  }
  const int Position = IndexOf(Layer);
  if (Position < 0) return; // a handler handed it away (SetLayer)
  Destroy(Position);
  if (Map) {
    Map->DoUpdate(true);
    Map->AfterDelLayer();
    Map->Notify(mdlAfterDelLayer, this);
  }
}

void TMapLayers::Clear() {
  for (const std::unique_ptr<TMapLayer>& Layer : FLayers)
    if (Layer->Pinned()) RaisePinned(LayerText(*Layer));
  const std::vector<TMapLayer*> Doomed = Listed();
  for (auto Layer = Doomed.rbegin(); Layer != Doomed.rend(); ++Layer) {
    // A handler may have deleted, moved or pinned a layer meanwhile.
    if (IndexOf(*Layer) < 0 || (*Layer)->Pinned()) continue;
    if (TMapHost* Map = LiveMap(FMap)) {
      // Every observer is told of a live layer: none can delete it meanwhile.
      const TInUse Busy = (*Layer)->Pin();
      Map->Notify(mdlDelLayer, *Layer);
    }
    const int Position = IndexOf(*Layer);
    if (Position < 0 || (*Layer)->Pinned()) continue;
    Destroy(Position);
    if (TMapHost* Map = LiveMap(FMap)) Map->Notify(mdlAfterDelLayer, this);
  }
  if (TMapHost* Map = LiveMap(FMap)) Map->DoUpdate(true);
}

void TMapLayers::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FLayers[static_cast<std::size_t>(Index1)], FLayers[static_cast<std::size_t>(Index2)]);
  if (TMapHost* Map = LiveMap(FMap)) {
    Map->DoUpdate(true);
    Map->Notify(mdlExchangeLayer, this);
  }
}

void TMapLayers::Move(int CurIndex, int NewIndex) {
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  if (CurIndex != NewIndex) {
    std::unique_ptr<TMapLayer> Moving = std::move(FLayers[static_cast<std::size_t>(CurIndex)]);
    FLayers.erase(FLayers.begin() + CurIndex);
    FLayers.insert(FLayers.begin() + NewIndex, std::move(Moving));
  }
  if (TMapHost* Map = LiveMap(FMap)) {
    Map->DoUpdate(true);
    TMapLayer* Moved = GetLayer(NewIndex);
    const TInUse Busy = Moved->Pin();
    Map->Notify(mdlMoveLayer, Moved);
  }
}

TMapLayer* TMapLayers::GetLayer(int Index) const {
  CheckIndex(Index);
  return FLayers[static_cast<std::size_t>(Index)].get();
}

std::unique_ptr<TMapLayer> TMapLayers::SetLayer(int Index, std::unique_ptr<TMapLayer> Value) {
  CheckIndex(Index);
  if (!Value) throw EInvalidOperation("Cannot put an empty layer into the layer list");
  TMapLayer& Previous = *FLayers[static_cast<std::size_t>(Index)];
  if (Previous.Pinned()) RaisePinned(LayerText(Previous));
  Value->SetMap(FMap);
  std::swap(FLayers[static_cast<std::size_t>(Index)], Value);
  Value->SetMap(nullptr);
  if (TMapHost* Map = LiveMap(FMap)) Map->DoUpdate(true);
  return Value;
}

int TMapLayers::IndexOf(const TMapLayer* Layer) const {
  for (std::size_t Index = 0; Index < FLayers.size(); ++Index)
    if (FLayers[Index].get() == Layer) return static_cast<int>(Index);
  return -1;
}

std::vector<TMapLayer*> TMapLayers::Listed() const {
  std::vector<TMapLayer*> Layers;
  Layers.reserve(FLayers.size());
  for (const std::unique_ptr<TMapLayer>& Layer : FLayers) Layers.push_back(Layer.get());
  return Layers;
}
