#pragma once
// Layers: named sets of map objects with default styles for new objects,
// field definitions, a zoom range and the user's switches; and the map's
// ordered layer list, painted from index 0 up.

#include "Collections.h"
#include "DataFields.h"
#include "Graphics.h"
#include "MapHost.h"
#include "MapObject.h"
#include "Object.h"
#include "Types.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What kind of style clause a line of a vector file holds.
enum TObjectAttribute : std::uint8_t { oaNone, oaPen, oaBrush, oaCenter, oaFont, oaSymbol };

// How a load meets a problem in the file: lmStrict stops at the first one
// (raising it); lmKeepGoing leaves the object with the problem out, keeps
// every later object on its own record, notes the problem and reads on.
enum TLoadMode : std::uint8_t { lmStrict, lmKeepGoing };

// A problem a load met: the file, the 1-based line and what was wrong there.
struct TLoadProblem {
  std::string FileName;
  std::int64_t Line = 0;
  std::string Message;
  friend bool operator==(const TLoadProblem&, const TLoadProblem&) = default;
};

// What the last load into a layer met: its problems in file order, the
// number of objects left out for them, and the type of each column as the
// file wrote it ("Char(20)", "Logical"), in the order of the field
// definitions it made, for types that a field type only stands for.
struct TLoadReport {
  std::vector<TLoadProblem> Problems;
  int ObjectsLeftOut = 0;
  std::vector<std::string> ColumnTypes;
};

class TMapLayer : public TObject {
public:
  TMapLayer();
  ~TMapLayer() override;

  // Makes an object of the class, copies the default pen, brush and font into
  // it and adds it; answers the object, which the layer owns.
  TCustomMapObject* NewObject(TMapObjectClass Class);
  // Takes the object over: gives it the map, the layer and a copy of the
  // field definitions, tells the observers, and paints it unless the map is
  // inside an update bracket or the layer is not shown (hidden, or outside
  // its zoom range). Observers cannot delete the object while they
  // are told of it.
  TCustomMapObject* AddObject(std::unique_ptr<TCustomMapObject> MapObject);
  // Takes the object out of the list without freeing it (its caller takes it
  // over: it has no map and no layer any more) and answers its former index,
  // or -1.
  int RemoveObject(TCustomMapObject* MapObject);
  // Frees the object at Index (-1 frees nothing); asks for a repaint either
  // way. A pinned object is not freed: that raises EInvalidOperation.
  void DeleteObject(int Index);
  // Frees the objects the layer holds when it is called, the last first, each
  // once, whatever handlers add or delete meanwhile.
  void DeleteObjects();
  [[nodiscard]] TCustomMapObject* GetObjects(int Index) const;
  // Map objects define no copy: after the index check this raises the assignment error.
  void SetObjects(int Index, const TCustomMapObject& Value);
  [[nodiscard]] int GetObjectCount() const { return static_cast<int>(FObjects.size()); }
  [[nodiscard]] TCustomMapObject* First() const { return GetObjects(0); }
  [[nodiscard]] TCustomMapObject* Last() const { return GetObjects(GetObjectCount() - 1); }

  [[nodiscard]] const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string Value) { FFileName = std::move(Value); }
  [[nodiscard]] const std::string& Name() const { return FName; }
  void SetName(std::string Value) { FName = std::move(Value); }
  // The character set of the file the layer was read from, as its Charset
  // statement names it ("WindowsCyrillic"); empty when it named none. Names
  // and attribute texts keep the file's bytes; DisplayText decodes them.
  [[nodiscard]] const std::string& Charset() const { return FCharset; }
  void SetCharset(std::string Value) { FCharset = std::move(Value); }
  // Byte text of this layer (its name, attribute values) as it is shown.
  [[nodiscard]] QString DisplayText(std::string_view Text) const;
  // The default styles are owned; the setters copy the given value in.
  [[nodiscard]] TBrush& DefaultBrush() { return FDefaultBrush; }
  [[nodiscard]] TFont& DefaultFont() { return FDefaultFont; }
  [[nodiscard]] TPen& DefaultPen() { return FDefaultPen; }
  void SetDefaultBrush(const TBrush& Value) { FDefaultBrush = Value; }
  void SetDefaultFont(const TFont& Value) { FDefaultFont = Value; }
  void SetDefaultPen(const TPen& Value) { FDefaultPen = Value; }
  [[nodiscard]] TDataFields& Fields() { return FFields; }
  [[nodiscard]] const TDataFields& Fields() const { return FFields; }
  void SetFields(const TDataFields& Value) { FFields.Assign(Value); }
  // The map showing the layer. Setting another map (or none) first makes the
  // previous one forget the layer's objects; the objects follow the layer.
  [[nodiscard]] TMapHost* Map() const { return FMap; }
  void SetMap(TMapHost* Value);
  [[nodiscard]] int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  [[nodiscard]] bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

  // The user's switches. Hiding a layer clears its editable switch and takes
  // its objects out of the selection; an editable layer is visible and
  // selectable, and at most one layer of a map is editable.
  [[nodiscard]] bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  [[nodiscard]] bool Editable() const { return FEditable; }
  void SetEditable(bool Value);
  // The selectable switch, read as false while the layer is hidden.
  [[nodiscard]] bool GetSelectable() const { return FSelectable && FVisible; }
  [[nodiscard]] bool Selectable() const { return GetSelectable(); }
  void SetSelectable(bool Value);
  // Labels: with AutoLabel on, the map writes the text of LabelField (a
  // field name; empty means the first field) by each object it shows, in
  // the default font, without overlaps. Objects with a larger number in
  // LabelPriorityField get their place first (empty: in list order).
  // LabelHalo rings each label with one pixel of the map's colour. Switching
  // AutoLabel, or changing what labels show while it is on, asks the map for
  // one repaint.
  [[nodiscard]] bool AutoLabel() const { return FAutoLabel; }
  void SetAutoLabel(bool Value);
  [[nodiscard]] const std::string& LabelField() const { return FLabelField; }
  void SetLabelField(std::string Value);
  [[nodiscard]] const std::string& LabelPriorityField() const { return FLabelPriorityField; }
  void SetLabelPriorityField(std::string Value);
  [[nodiscard]] bool LabelHalo() const { return FLabelHalo; }
  void SetLabelHalo(bool Value);

  // The zoom range in which the layer is shown; both 0 means always. A range
  // with only one limit set shows the layer never.
  [[nodiscard]] Extended MinZoom() const { return FMinZoom; }
  void SetMinZoom(Extended Value) { FMinZoom = Value; }
  [[nodiscard]] Extended MaxZoom() const { return FMaxZoom; }
  void SetMaxZoom(Extended Value) { FMaxZoom = Value; }
  [[nodiscard]] bool ValidZoom() const;

  // Paints every object, in list order, when the layer is visible at the
  // map's zoom.
  void Paint();
  // Draws the highlight of each selected object (fast-selection mode only).
  void PaintSelection();
  // Centres and zooms the map onto the layer's objects.
  void Zoom();

  // Reads a MIF/MID file pair into the layer; with an empty Name the layer is
  // named after the file. In lmKeepGoing mode the problems met are kept in
  // LoadReport (each also goes to TraceMessage); a strict load raises the
  // first one.
  void LoadFromFile(const std::string& FileName, const std::string& Name,
                    TLoadMode Mode = lmStrict);
  // The report of the last load (empty before the first, and after a strict one).
  [[nodiscard]] const TLoadReport& LoadReport() const { return FLoadReport; }
  // Writes nothing and answers true.
  bool SaveToFile(const std::string& FileName);
  // The style clause a line of a vector file holds, by its first word.
  [[nodiscard]] static TObjectAttribute IsObjAttrString(std::string_view Line);

  // Keeps the layer from being deleted while an operation that calls out to
  // handlers works on it: deleting it meanwhile raises EInvalidOperation.
  [[nodiscard]] TInUse Pin() { return TInUse(FUseCount); }
  [[nodiscard]] bool Pinned() const { return FUseCount > 0; }

  [[nodiscard]] auto begin() const { return FObjects.begin(); }
  [[nodiscard]] auto end() const { return FObjects.end(); }

private:
  friend class TCustomMapObject;
  friend class TCustomMapObject::TPin;
  void Notify(TMapDataLinkEvent Event);
  void RemoveFromSelection();
  // A label setting changed: the labels shown change when they are on.
  void LabelsChanged();
  [[nodiscard]] int IndexOfObject(const TCustomMapObject* MapObject) const;
  // The default pen, brush and font in one block that new objects share.
  [[nodiscard]] const TSharedStyles& SharedDefaults();
  // Takes the object at Index out of the list; the caller owns it then.
  std::unique_ptr<TCustomMapObject> TakeOut(int Index);

  // Objects leave from either end in constant time.
  std::deque<std::unique_ptr<TCustomMapObject>> FObjects;
  std::string FFileName;
  TBrush FDefaultBrush;
  TFont FDefaultFont;
  TPen FDefaultPen;
  // The defaults as new objects share them; made again when they differ.
  TSharedStyles FSharedDefaults;
  TMapHost* FMap = nullptr; // not owned: the map the layer belongs to; may be null
  bool FEditable = false;
  bool FVisible = true;
  bool FSelectable = true;
  std::string FName;
  TDataFields FFields;
  bool FAutoLabel = false;
  int FTag = 0;
  Extended FMaxZoom = 0;
  Extended FMinZoom = 0;
  bool FModified = false;
  std::string FCharset;
  std::string FLabelField;
  std::string FLabelPriorityField;
  bool FLabelHalo = false;
  TLoadReport FLoadReport;
  std::uint16_t FUseCount = 0; // operations under way that must not see it freed
  bool FDestroying = false;    // takes no new objects
};

// The map's layers, owned, in painting order: index 0 first, so later layers
// draw over earlier ones.
class TMapLayers : public TObject {
public:
  TMapLayers() = default;
  ~TMapLayers() override;

  [[nodiscard]] TMapHost* Map() const { return FMap; }
  void SetMap(TMapHost* Value) { FMap = Value; }
  [[nodiscard]] int Count() const { return static_cast<int>(FLayers.size()); }

  // Creates a named layer at the end, loads FileName into it in the given
  // mode when the file exists (a missing file leaves it empty) and announces it.
  TMapLayer* Add(const std::string& FileName, const std::string& Name, TLoadMode Mode = lmStrict);
  // Like Add at Index; the layer is named after its file.
  TMapLayer* Insert(const std::string& FileName, int Index, TLoadMode Mode = lmStrict);
  // Frees the layer at Index unless OnBeforeDelLayer forbids it. A pinned
  // layer is not freed: that raises EInvalidOperation.
  void Delete(int Index);
  // Frees the layers the list holds when it is called, the last first, each
  // once, telling the observers of each; layers that handlers add meanwhile
  // stay. Raises EInvalidOperation, freeing nothing, when a layer is pinned.
  void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);

  [[nodiscard]] TMapLayer* GetLayer(int Index) const;
  [[nodiscard]] TMapLayer* operator[](int Index) const { return GetLayer(Index); }
  // Puts Value at Index, giving it the list's map, without freeing or telling
  // anyone; the layer that was there is handed back to the caller without a
  // map (the map forgets its objects).
  std::unique_ptr<TMapLayer> SetLayer(int Index, std::unique_ptr<TMapLayer> Value);
  [[nodiscard]] TMapLayer* First() const { return GetLayer(0); }
  [[nodiscard]] TMapLayer* Last() const { return GetLayer(Count() - 1); }
  [[nodiscard]] int IndexOf(const TMapLayer* Layer) const;
  // The layers listed now, for walks that call out to handlers (which may
  // change the list): check each with IndexOf before using it.
  [[nodiscard]] std::vector<TMapLayer*> Listed() const;

  [[nodiscard]] auto begin() const { return TOwnedIterator(FLayers.begin()); }
  [[nodiscard]] auto end() const { return TOwnedIterator(FLayers.end()); }

private:
  void CheckIndex(int Index) const;
  TMapLayer* Announce(TMapLayer* Layer);
  void LoadAndAnnounce(TMapLayer& Layer, const std::string& FileName, const std::string& Name,
                       TLoadMode Mode);
  // Takes the layer out of the list and frees it; handlers' errors during
  // its destruction go to the application.
  void Destroy(int Index) noexcept;

  std::vector<std::unique_ptr<TMapLayer>> FLayers;
  TMapHost* FMap = nullptr; // not owned: the map owning the list; may be null
};
