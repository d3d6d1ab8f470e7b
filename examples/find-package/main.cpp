// Puts a map on a window, adds a layer with one red square and paints it
// offscreen; exits with 0 when the square's middle came out red.
#include <lumara/MapObjects.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QWidget Window;
  auto* Map = new TLumara(&Window); // the window owns the map
  Map->SetBounds(0, 0, 360, 180);   // one pixel per degree, (0, 0) at (180, 90)
  Map->SetColor(clWhite);
  TMapLayer& Layer = *Map->Layers()->Add("", "squares");
  auto& Square = static_cast<TRegion&>(*Layer.NewObject(&NewMapObject<TRegion>));
  TMapPoints& Ring = Square.Parts().Add().Points();
  for (const auto& [X, Y] : {std::pair{-10, -10}, {10, -10}, {10, 10}, {-10, 10}})
    Ring.Add(X, Y, 0);
  Square.Brush().SetColor(clRed);
  Map->Paint();
  const QRgb Middle = Map->MapBitmap()->Image().pixel(180, 90) & 0xFFFFFF;
  std::printf("objects shown: %d, middle pixel: %06x\n", Map->Displayed()->Count(),
              static_cast<unsigned>(Middle));
  return Middle == 0xFF0000 ? 0 : 1;
}
