/*
 * Builds the Designer plugin's entries. Each of the four components gets a TComponentInfo record
 * holding its names, default size, a 20 x 20 icon drawn by one of the routines here through
 * PaintedIcon, and a factory Create<T>. Each record is wrapped in a TComponentEntry owned by the
 * collection. An entry answers Designer from its record alone. Registration runs in the
 * constructor, so customWidgets has the full list as soon as the collection exists.
 */
#include "LumaraReg.h"

#include "Application.h"
#include "DataBrowser.h"
#include "LayerCtrl.h"
#include "LayersComboBox.h"
#include "Lumara.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int IconSize = 20;

// Draws a 20 x 20 picture on a transparent background.
template <class TDraw>
QIcon PaintedIcon(TDraw&& Draw) {
  // The premultiplied format and the transparent fill leave everything outside the drawing
  // see-through. The painter is ended before the conversion, so the pixmap gets the finished
  // picture.
  QImage Image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  Draw(Painter);
  Painter.end();
  return QIcon(QPixmap::fromImage(Image));
}

// The half-pixel offsets put one-pixel lines on pixel centres: the ball spans 1.5 to 18.5. The
// graticule comes after the land, with a translucent pen, so it shows across the green.
void DrawGlobe(QPainter& Painter) {
  const QRectF Ball(1.5, 1.5, 17, 17);
  Painter.setPen(QPen(QColor(0, 60, 130), 1));
  Painter.setBrush(QColor(90, 160, 230));
  Painter.drawEllipse(Ball);
  // A continent, then the graticule over it.
  QPainterPath Land;
  Land.moveTo(6, 5);
  Land.cubicTo(10, 3, 13, 7, 11, 10);
  Land.cubicTo(9, 13, 13, 15, 9, 17);
  Land.cubicTo(6, 14, 4, 9, 6, 5);
  Painter.fillPath(Land, QColor(70, 150, 60));
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(QPen(QColor(0, 60, 130, 170), 0.8));
  Painter.drawEllipse(QRectF(6, 1.5, 8, 17));
  Painter.drawLine(QPointF(10, 1.5), QPointF(10, 18.5));
  Painter.drawLine(QPointF(1.5, 10), QPointF(18.5, 10));
  Painter.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
  Painter.drawLine(QPointF(3.5, 14.5), QPointF(16.5, 14.5));
}

// One map sheet, drawn as a slanted card seen from above.
void DrawSheet(QPainter& Painter, qreal Top, const QColor& Fill) {
  // The top edge runs from x 5 to 19 and the bottom edge from 1 to 15, five units lower, so the
  // card leans left. Top is the y of its top edge.
  const QPointF Corners[] = {{5, Top}, {19, Top}, {15, Top + 5}, {1, Top + 5}};
  Painter.setPen(QPen(QColor(40, 40, 40), 1));
  Painter.setBrush(Fill);
  Painter.drawPolygon(Corners, 4);
}

// Painted from the lowest sheet up, so each later sheet covers part of the one before. With Top 3
// the stack covers y 3 to 16.
void DrawSheets(QPainter& Painter, qreal Top) {
  DrawSheet(Painter, Top + 8, QColor(120, 170, 230));
  DrawSheet(Painter, Top + 4, QColor(130, 200, 120));
  DrawSheet(Painter, Top, QColor(240, 220, 130));
}

void DrawStackedSheets(QPainter& Painter) { DrawSheets(Painter, 3); }

void DrawComboOverSheets(QPainter& Painter) {
  DrawSheets(Painter, 7);
  // Antialiasing is off here so the box's edges fall on whole pixels. The grey part with the arrow
  // is the drop-down button, and the line at y 4 stands for the entry's text.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setPen(QColor(40, 40, 40));
  Painter.setBrush(Qt::white);
  Painter.drawRect(0, 0, 19, 7);
  Painter.setBrush(QColor(200, 200, 200));
  Painter.drawRect(12, 0, 7, 7);
  const QPoint Arrow[] = {{14, 3}, {18, 3}, {16, 5}};
  Painter.setBrush(Qt::black);
  Painter.drawPolygon(Arrow, 3);
  Painter.drawLine(2, 4, 9, 4);
}

void DrawGridOverSheets(QPainter& Painter) {
  DrawSheets(Painter, 8);
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setPen(QColor(40, 40, 40));
  Painter.setBrush(Qt::white);
  Painter.drawRect(2, 0, 16, 10);
  Painter.fillRect(3, 1, 15, 2, QColor(200, 200, 200));
  // Column lines at x 7, 12 and 17, and row lines at y 3, 6 and 9, over a grey header band.
  for (int X = 7; X < 18; X += 5) Painter.drawLine(X, 0, X, 10);
  for (int Y = 3; Y < 10; Y += 3) Painter.drawLine(2, Y, 18, Y);
}

template <class TComponent>
QWidget* Create(QWidget* Parent) {
  return new TComponent(Parent); // owned by Parent, the form being designed
}

} // namespace

TComponentEntry::TComponentEntry(TComponentInfo Info, QObject* Parent)
    : QObject(Parent), FInfo(std::move(Info)) {}

QWidget* TComponentEntry::createWidget(QWidget* Parent) {
  QWidget* Result = nullptr;
  // Result is set only when Create returns. If it throws, Guarded takes the error and the null
  // pointer is answered.
  Guarded(nullptr, [&] { Result = FInfo.Create(Parent); });
  return Result;
}

QString TComponentEntry::domXml() const {
  // The first arg call fills %1 and %2; the next two fill %3 and %4. The map gives name Lumara1,
  // width 240, height 180.
  return QStringLiteral(R"(<ui language="c++">
 <widget class="%1" name="%2">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect>
  </property>
 </widget>
</ui>
)")
      .arg(FInfo.ClassName, FInfo.DefaultName)
      .arg(FInfo.DefaultSize.width())
      .arg(FInfo.DefaultSize.height());
}

TLumaraReg::TLumaraReg(QObject* Parent) : QObject(Parent) { Register(); }

void TLumaraReg::Register() {
  const TComponentInfo Components[] = {
      {"TLumara", "lumara/Lumara.h", "A map of layers of vector objects", "Lumara1",
       QSize(240, 180), PaintedIcon(DrawGlobe), Create<TLumara>},
      {"TLayerControl", "lumara/LayerCtrl.h", "The layers of a map, with their switches",
       "LayerControl1", QSize(216, 114), PaintedIcon(DrawStackedSheets), Create<TLayerControl>},
      {"TLayersComboBox", "lumara/LayersComboBox.h", "Picks one of a map's layers",
       "LayersComboBox1", QSize(145, 21), PaintedIcon(DrawComboOverSheets),
       Create<TLayersComboBox>},
      {"TDataBrowser", "lumara/DataBrowser.h", "The attribute records of a map layer",
       "DataBrowser1", QSize(300, 114), PaintedIcon(DrawGridOverSheets), Create<TDataBrowser>},
  };
  // Entries come out of customWidgets in this array's order, and are deleted together with the
  // collection.
  for (const TComponentInfo& Info : Components)
    FComponents.append(new TComponentEntry(Info, this)); // owned by this collection
}
