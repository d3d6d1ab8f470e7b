#pragma once
// The attribute grid: one row per object of a map layer, one column per
// field definition of the layer, a header row with the field names and a
// first column with the row numbers (bold for selected objects). Enter or a
// double-click brings the current row's object into view; while a layer of
// the map is editable the cells edit in place, the typed text converted to
// the field's type (text that does not convert leaves the value as it was).
//
// The grid is a table view over a model of its own that reads the layer on
// demand: nothing is made per row, so a layer of any size shows at once.

#include "Control.h"
#include "MapDataLinks.h"
#include "Object.h"

#include <QMetaObject>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <memory>

class TLumara;
class TMapLayer;
class TDataField;
class TDataBrowser;
class TDataBrowserModel;
class TDataBrowserDelegate;
class QPainter;

// The browser's observer of the shown layer's map.
class TDataBrowserDataLink : public TMapDataLink {
public:
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override;
  [[nodiscard]] TDataBrowser* DataBrowser() const { return FDataBrowser; }
  void SetDataBrowser(TDataBrowser* Value) { FDataBrowser = Value; }

private:
  TDataBrowser* FDataBrowser = nullptr; // not owned; may be null
};

class TDataBrowser : public QTableView, public TObject {
  Q_OBJECT
  // The properties a form stores, for Qt Designer and .ui files.
  Q_PROPERTY(bool AlwaysShowEditor READ GetAlwaysShowEditor WRITE SetAlwaysShowEditor)
  Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
  Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)

public:
  explicit TDataBrowser(QWidget* Parent = nullptr);
  ~TDataBrowser() override;

  // The shown layer; null when none, or when it or its map has gone.
  [[nodiscard]] TMapLayer* Layer() const { return ShownLayer(); }
  // Shows a layer (null shows none). Showing the layer already shown does
  // nothing. A layer is shown while it belongs to a map: the browser follows
  // that map and forgets the layer when it is deleted or the map goes.
  void SetLayer(TMapLayer* Value);
  // Selects the current row's object on the map; with Zoom the view zooms to
  // the selection, otherwise it is recentred on the object unless the
  // object lies entirely in view.
  void SelectCurrentObject(bool Zoom);
  // Repaints one grid row now.
  void DrawRow(int ARow);

  [[nodiscard]] bool GetAlwaysShowEditor() const { return FAlwaysShowEditor; }
  void SetAlwaysShowEditor(bool Value);
  [[nodiscard]] TDataBrowserDataLink* DataLink() const { return FDataLink.get(); }

  // The grid's shape and position in the framework's terms: the fixed row
  // and column count, so a blank grid is 2 x 2 and cell (c, r) with c, r >= 1
  // is field c - 1 of object r - 1.
  [[nodiscard]] int ColCount() const;
  [[nodiscard]] int RowCount() const;
  [[nodiscard]] int Col() const;
  [[nodiscard]] int Row() const;
  void SetCol(int Value);
  void SetRow(int Value);
  [[nodiscard]] int TopRow() const;
  [[nodiscard]] int LeftCol() const;
  [[nodiscard]] int DefaultRowHeight() const;
  [[nodiscard]] int DefaultColWidth() const;
  // The size of rows and columns not sized one by one.
  void SetDefaultRowHeight(int Value);
  void SetDefaultColWidth(int Value);
  [[nodiscard]] int ColWidth(int ACol) const;
  // Whether cells edit in place (instead of whole rows being selected).
  [[nodiscard]] bool Editing() const { return FEditing; }
  [[nodiscard]] bool RowSelect() const { return FRowSelect; }
  // Whether the in-place editor is open.
  [[nodiscard]] bool EditorShown() const { return state() == QAbstractItemView::EditingState; }

  // What a cell shows: the field name, the row number or the field's text
  // (empty for a field the object does not have).
  [[nodiscard]] QString CellText(int ACol, int ARow) const;
  // Numbers are right-aligned, texts and dates start at the left.
  [[nodiscard]] bool CellRightAligned(int ACol, int ARow) const;
  // The row number of a selected object is bold.
  [[nodiscard]] bool RowNumberBold(int ARow) const;

  [[nodiscard]] const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
  [[nodiscard]] const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }

  // Paints cell (c, r) in Rect; the fixed cells are painted by the headers.
  virtual void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, bool Selected);
  // The text the in-place editor starts with, and the typed text stored
  // through the field's type.
  [[nodiscard]] virtual QString GetEditText(int ACol, int ARow) const;
  virtual void SetEditText(int ACol, int ARow, const QString& Value);
  [[nodiscard]] virtual bool SelectCell(int ACol, int ARow);

protected:
  // The host's OnKeyDown first; then Enter selects the current row's object
  // (Ctrl+Enter zooms to it).
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void DblClick();

  void keyPressEvent(QKeyEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;

private:
  friend class TDataBrowserDataLink;
  friend class TDataBrowserModel;

  // The layer while it is still in the map the browser observes.
  [[nodiscard]] TMapLayer* ShownLayer() const;
  // The object of data row ARow (grid row, from 1) and its field ACol, when
  // the layer has them.
  [[nodiscard]] TCustomMapObject* ObjectAt(int ARow) const;
  [[nodiscard]] TDataField* FieldAt(int ACol, int ARow) const;
  // Brings the grid's rows and columns in line with the layer.
  void SyncShape(bool Reset);
  void FitNumberColumn();
  void Forget();
  void BindMap(TLumara* Map);
  void SetEditing(bool Value, bool RestoreRowSelect);
  void UpdateEditTriggers();
  void ShowEditor();
  void HideEditor();
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender);

  std::unique_ptr<TDataBrowserDataLink> FDataLink;
  TMapLayer* FLayer = nullptr; // not owned; may be null or gone (see ShownLayer)
  std::unique_ptr<TDataBrowserModel> FModel;
  std::unique_ptr<TDataBrowserDelegate> FDelegate;
  QMetaObject::Connection FMapGone;
  bool FEditing = false;
  bool FRowSelect = true;
  bool FAlwaysShowEditor = false;
  bool FForgetQueued = false;
  TKeyEvent FOnKeyDown;
  TNotifyEvent FOnDblClick;
};
