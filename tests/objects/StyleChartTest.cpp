// The style chart (tests/data/styles/chart.mif: every pen pattern and width,
// fill pattern, classic symbol and font symbol style) drawn in the full look
// must match its reference picture pixel for pixel. The pictures were made
// once and looked at by a person; scripts/make-style-references.sh makes
// them again, only on purpose, after a deliberate change of the drawing.
#include "MapFixture.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

const QString StylesData = QString(LUMARA_TEST_DATA) + "/styles/";

// The chart's units are pixels at this size and view.
constexpr int ChartWidth = 720;
constexpr int ChartHeight = 720;

QImage PaintChart(TStyleMode Look) {
  QWidget Window;
  auto* Map = new TLumara(&Window);
  Map->SetBounds(0, 0, ChartWidth, ChartHeight);
  Map->SetColor(clWhite);
  Map->SetStyleMode(Look);
  Map->Layers()->Add((StylesData + "chart.mif").toStdString(), "chart");
  Map->SetZoom(0.5L); // 720 pixels for the 360 units of the extents: one unit a pixel
  Map->SetCenterX(ChartWidth / 2);
  Map->SetCenterY(-ChartHeight / 2);
  Map->Paint();
  return Map->MapBitmap()->Image().convertToFormat(QImage::Format_RGB32);
}

struct TReference {
  TStyleMode Look;
  const char* File;
};

const TReference References[] = {{smFull, "chart-full.png"}, {smBasic, "chart-basic.png"}};

TEST(StyleChart, MatchesItsReferencePictures) {
  const bool Write = std::getenv("LUMARA_WRITE_STYLE_REFERENCES") != nullptr;
  for (const TReference& Reference : References) {
    SCOPED_TRACE(Reference.File);
    const QImage Picture = PaintChart(Reference.Look);
    const QString File = StylesData + Reference.File;
    if (Write) {
      ASSERT_TRUE(Picture.save(File, "png"));
      continue;
    }
    const QImage Expected = QImage(File, "png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(Expected.isNull()) << "no reference picture " << File.toStdString();
    ASSERT_EQ(Picture.size(), Expected.size());
    int Different = 0;
    QPoint First(-1, -1);
    for (int Y = 0; Y < Picture.height(); ++Y)
      for (int X = 0; X < Picture.width(); ++X)
        if ((Picture.pixel(X, Y) & 0xFFFFFF) != (Expected.pixel(X, Y) & 0xFFFFFF)) {
          if (Different++ == 0) First = {X, Y};
        }
    if (Different != 0) {
      const QString Actual = QDir::temp().filePath(QString("lumara-") + Reference.File);
      Picture.save(Actual, "png");
      ADD_FAILURE() << Different << " pixels differ, the first at (" << First.x() << ", "
                    << First.y() << "); the picture drawn is " << Actual.toStdString();
    }
  }
  if (Write) GTEST_SKIP() << "reference pictures written";
}

} // namespace
