#include "MapSession.h"

#include "Errors.h"
#include "Text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <algorithm>

TMapSession::TMapSession()
    : FWindow(std::make_unique<QWidget>()), FMap(new TLumara(FWindow.get())) {}

namespace {

void CheckReadable(const QString& FileName) {
  const QFileInfo Info(FileName);
  const std::string Name = FileName.toStdString();
  if (!Info.exists()) throw EInOutError(Name + ": no such file");
  if (Info.isDir()) throw EInOutError(Name + ": is a directory, not a MIF file");
  if (!Info.isReadable()) throw EInOutError(Name + ": cannot be read (permission denied)");
}

// Reader messages usually start with the file and line; one that does not
// gets the file put in front, so the user knows which of several failed.
std::string WithFileName(const std::string& Message, const QString& FileName) {
  const std::string Base = QFileInfo(FileName).fileName().toStdString();
  if (Message.find(Base) != std::string::npos) return Message;
  return FileName.toStdString() + ": " + Message;
}

// Whether a list's own bounds stand for a walk over its points. The walk
// keeps the first of equal extremes and the list the last, which differ
// only for 0 and -0; so a bound at zero sends us walking.
bool BoundsStandForPoints(const TMapPoints& Points, const TMapBounds& Box) {
  return Points.BoundsAreExact() && Box.MinX != 0 && Box.MinY != 0 && Box.MaxX != 0 &&
         Box.MaxY != 0;
}

} // namespace

TMapLayer& TMapSession::Load(const QString& FileName, TLoadMode Mode) {
  CheckReadable(FileName);
  QElapsedTimer Timer;
  Timer.start();
  TMapLayer* Layer = nullptr;
  try {
    Layer = FMap->Layers()->Add(QFile::encodeName(FileName).toStdString(), "", Mode);
  } catch (const Exception& Error) {
    throw Exception(WithFileName(Error.Message(), FileName));
  }
  FLoadMilliseconds = static_cast<double>(Timer.nsecsElapsed()) / 1e6;
  QTextStream Err(stderr);
  for (const TLoadProblem& Problem : Layer->LoadReport().Problems)
    Err << QFile::decodeName(QByteArray::fromStdString(Problem.FileName)) << ':' << Problem.Line
        << ": " << QString::fromStdString(Problem.Message) << '\n';
  return *Layer;
}

std::optional<TMapBounds> VertexBounds(const TMapLayer& Layer) {
  TMapBounds Bounds;
  bool Any = false;
  for (const auto& Object : Layer)
    for (const TPart& Part : Object->Parts()) {
      const TMapPoints& Points = Part.Points();
      if (Points.Count() == 0) continue;
      Any = true;
      if (Points.Count() == 1) {
        const TMapPoint& Point = *Points.begin(); // its bounds cost more than the walk
        Bounds.Widen({Point.X(), Point.Y(), Point.X(), Point.Y()});
      } else if (const TMapBounds Box = Points.Bounds(); BoundsStandForPoints(Points, Box)) {
        Bounds.Widen(Box);
      } else {
        for (const TMapPoint& Point : Points)
          Bounds.Widen({Point.X(), Point.Y(), Point.X(), Point.Y()});
      }
    }
  if (!Any) return std::nullopt;
  return Bounds;
}

std::optional<TMapBounds> VertexBounds(const TMapLayers& Layers) {
  std::optional<TMapBounds> Result;
  for (const TMapLayer& Layer : Layers) {
    const std::optional<TMapBounds> Bounds = VertexBounds(Layer);
    if (!Bounds) continue;
    if (!Result)
      Result = Bounds;
    else
      Result->Widen(*Bounds);
  }
  return Result;
}

QString LayerText(const TMapLayer& Layer, std::string_view Text) {
  return DisplayText(Text, Layer.Charset());
}

QString NumberText(Extended Value) {
  return QString::number(static_cast<double>(Value), 'g', QLocale::FloatingPointShortest);
}
