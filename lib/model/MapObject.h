#pragma once
// The base class of every map object: geometry (a part list), pen, brush and
// font, an attribute record, the layer and map it belongs to, and a tag. It
// defines the spatial predicates the map asks objects, with general forms
// that work on the parts and points.

#include "DataFields.h"
#include "Graphics.h"
#include "MapHost.h"
#include "MapPoints.h"
#include "Object.h"

#include <memory>

class TMapLayer;

// Where the map puts an object's label: inside its area, by its longest line
// segment, or beside the marker it drew.
enum TLabelPlacement : std::uint8_t { lpArea, lpLine, lpMarker };

// Where a rectangle question of an object can answer true: for no
// rectangle, only for rectangles that meet a box, or anywhere (no promise).
enum TRectReach : std::uint8_t { rrNowhere, rrBox, rrAnywhere };

class TCustomMapObject : public TObject, private TGeometryWatcher {
public:
  TCustomMapObject();
  ~TCustomMapObject() override;
  // What destruction does first: an object of a map leaves the selection
  // (removing its highlight), the displayed list and its layer, raises
  // OnDeleteObject and tells the observers; one without a map just goes.
  // Each step runs whatever the handlers of the one before raised (their
  // errors go to the application), and at the end the map holds no
  // reference to the object. Owners call it before they free the object,
  // while its own class is still whole; the destructor calls it when nobody
  // did.
  void BeforeDestruction() noexcept;
  // True from the start of BeforeDestruction on: the map no longer selects
  // or lists the object.
  [[nodiscard]] bool Destroying() const { return FDestroying; }

  // Keeps the object and its layer from being deleted (or the object from
  // being taken out of its layer) while an operation that calls out to
  // handlers works on it: trying that meanwhile raises EInvalidOperation.
  class TPin {
  public:
    explicit TPin(TCustomMapObject& Object);
    ~TPin();
    TPin(const TPin&) = delete;
    TPin& operator=(const TPin&) = delete;

  private:
    TCustomMapObject& FObject;
    TMapLayer* FLayer; // not owned; may be null
  };
  [[nodiscard]] bool Pinned() const { return FUseCount > 0; }

  // The map showing the object. Setting another map (or none) first makes
  // the previous one forget the object.
  [[nodiscard]] TMapHost* Map() const { return FMap; }
  void SetMap(TMapHost* Value);
  [[nodiscard]] TMapLayer* Layer() const { return FLayer; }
  void SetLayer(TMapLayer* Value) { FLayer = Value; }

  // The styles and the record are owned; the setters copy the given value in.
  // Equal styles are shared underneath until one object changes its own:
  // the accessors without const give the object styles of its own first,
  // which stay its own while it lives, so a reference they return can be
  // kept and written through. The const accessors return the values.
  [[nodiscard]] TBrush& Brush() { return FStyles.Own().Brush; }
  [[nodiscard]] TBrush Brush() const { return FStyles.Get().Brush; }
  void SetBrush(const TBrush& Value) { FStyles.SetBrush(Value); }
  [[nodiscard]] TFont& Font() { return FStyles.Own().Font; }
  [[nodiscard]] TFont Font() const { return FStyles.Get().Font; }
  void SetFont(const TFont& Value) { FStyles.SetFont(Value); }
  [[nodiscard]] TPen& Pen() { return FStyles.Own().Pen; }
  [[nodiscard]] TPen Pen() const { return FStyles.Get().Pen; }
  void SetPen(const TPen& Value) { FStyles.SetPen(Value); }
  // All three at once; SetStyles shares Value's block where it can.
  [[nodiscard]] TStyles Styles() const { return FStyles.Get(); }
  void SetStyles(const TSharedStyles& Value) { FStyles = Value; }
  // Whether the two objects read their styles from one block underneath.
  [[nodiscard]] bool SharesStylesWith(const TCustomMapObject& Other) const {
    return FStyles.SharedWith(Other.FStyles);
  }
  [[nodiscard]] TParts& Parts() { return FParts; }
  [[nodiscard]] const TParts& Parts() const { return FParts; }
  // Replaces the parts by copies of Value's; the bounds widen to cover them.
  void SetParts(const TParts& Value);
  [[nodiscard]] TDataFields& Fields() { return FFields; }
  [[nodiscard]] const TDataFields& Fields() const { return FFields; }
  void SetFields(const TDataFields& Value) { FFields.Assign(Value); }
  [[nodiscard]] int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  // The part list's bounds.
  [[nodiscard]] TMapBounds GetBounds() const { return FParts.Bounds(); }

  // Draws the object on the map's current canvas unless it lies outside the
  // view: sets up the pen, brush (the selection pattern for a selected object
  // in full-repaint mode) and font, then calls Draw.
  void Paint();
  // Registers the object as displayed; every concrete Draw calls it first and
  // then draws through PaintContext().
  virtual void Draw();
  // Prepares the canvas for the exclusive-or highlight (aqua); concrete
  // classes then draw their shape again, so a second highlight removes it.
  virtual void DrawSelection();
  // The window position of a vertex, clipped to just outside the client area.
  [[nodiscard]] TPoint GetPixels(int PartIndex, int PointIndex) const;
  // Whether the object is in its map's selection.
  [[nodiscard]] bool GetSelected() const;
  [[nodiscard]] bool Selected() const { return GetSelected(); }
  // Draws the highlight; the selection itself is not changed.
  void SetSelected(bool Value);
  // Makes the object the only selected one.
  void Select();

  // Spatial predicates in map coordinates. A rectangle is given by its
  // south-west corner (X0, Y0) and north-east corner (X1, Y1) and is closed.
  // Point in the rings of the parts, even-odd over all rings.
  [[nodiscard]] virtual bool ContainsPoint(Extended X, Extended Y) const;
  // Some vertex of MapObject lies in this object.
  [[nodiscard]] virtual bool Intersects(const TCustomMapObject& MapObject) const;
  // MapObject has a vertex and every vertex of it lies in this object.
  [[nodiscard]] virtual bool Contains(const TCustomMapObject& MapObject) const;
  [[nodiscard]] virtual bool Within(const TCustomMapObject& MapObject) const;
  // Some part's bounds meet the rectangle.
  [[nodiscard]] virtual bool IntersectsRect(Extended X0, Extended Y0, Extended X1,
                                            Extended Y1) const;
  // Every vertex lies in the rectangle (true for an object without vertices).
  [[nodiscard]] virtual bool WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const;
  // All four corners of the rectangle lie in this object.
  [[nodiscard]] virtual bool ContainsRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const;

  // Where a pick can hit the object, for the map's picking index: a finite
  // box such that ContainsPoint(X, Y) holds only where (X, Y) lies in the box
  // or where the clipped pixel of (X, Y) is at most PickReach pixels from the
  // clipped pixel of some point of the box. False when the object's class
  // makes no such promise (its hit test reaches further or reads more than
  // its points); such objects are tested wherever a pick happens. A class
  // answers for itself only: a derived class that does not answer again
  // inherits no promise.
  static constexpr int PickReach = 3;
  [[nodiscard]] virtual bool PickBox(TMapBounds& Box) const;

  // Where the rectangle questions can hold, for indexes over many objects:
  // for a rectangle with X0 <= X1, Y0 <= Y1 and no NaN, IntersectsRect
  // (WithinRect) answers true only when rrAnywhere, or when rrBox and the
  // rectangle meets Box (closed; Box is ordered, its edges may be infinite).
  // rrAnywhere is also the answer of a class that makes no promise. Like
  // PickBox, a class answers for itself only. Whatever changes where the
  // questions hold tells the map, as moved points do.
  [[nodiscard]] virtual TRectReach IntersectsRectReach(TMapBounds& Box) const;
  [[nodiscard]] virtual TRectReach WithinRectReach(TMapBounds& Box) const;

  // How the object's label is placed; markers also tell the window cell
  // their last drawing covered, which labels keep clear of.
  [[nodiscard]] virtual TLabelPlacement LabelPlacement() const { return lpArea; }
  [[nodiscard]] virtual TRect DrawnCell() const { return {}; }

protected:
  // The box of every point of every part (the parts' bounds where they still
  // cover their points); false when it is not Pickable.
  [[nodiscard]] bool PointsBox(TMapBounds& Box) const;
  // Finite, and small enough that hit tests compute on it without overflow.
  [[nodiscard]] static bool Pickable(const TMapBounds& Box);
  // Where the general forms of the rectangle questions can hold: the parts'
  // bounds (each put in order), and the span of the vertices.
  [[nodiscard]] TRectReach PartBoundsReach(TMapBounds& Box) const;
  [[nodiscard]] TRectReach VerticesReach(TMapBounds& Box) const;
  // The reach of a question that holds only for rectangles meeting Given
  // (compared edge by edge, whichever way round its edges lie): Given put
  // in order, or nowhere when an edge is NaN.
  [[nodiscard]] static TRectReach BoxReach(const TMapBounds& Given, TMapBounds& Box);
  // Something beyond the points that the spatial questions read changed (a
  // radius): the map learns of it as of moved points.
  void ShapeChanged() noexcept { GeometryChanged(); }
  // Where and how to draw now; only while the object has a map.
  [[nodiscard]] const TPaintContext& PaintContext() const { return FMap->PaintContext(); }

private:
  void GeometryChanged() noexcept override;

  // Ordered for size: the parts (aligned to 16 bytes) first, the members of
  // 4-byte alignment last, so that a derived class's small members fill the
  // end of the last 16 bytes.
  TParts FParts;
  TMapHost* FMap = nullptr;    // not owned: the map showing the object; may be null
  TMapLayer* FLayer = nullptr; // not owned: the layer listing the object; may be null
  TSharedStyles FStyles;
  TDataFields FFields;
  int FTag = 0;
  bool FDestroying = false;
  bool FListed = false;        // in its layer's object list; the layer keeps it up to date
  std::uint16_t FUseCount = 0; // operations under way that must not see it freed
  friend class TMapLayer;
};

// Makes an object of a class through its constructor without arguments, as
// layers make the objects they read.
using TMapObjectClass = std::unique_ptr<TCustomMapObject> (*)();

template <class TObject>
std::unique_ptr<TCustomMapObject> NewMapObject() {
  return std::make_unique<TObject>();
}
