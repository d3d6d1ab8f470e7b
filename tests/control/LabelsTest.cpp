// Automatic labels: where they go, that they never overlap each other or the
// markers of labelled layers, who gets a place first, and when the map
// repaints for them.
#include "Labels.h"
#include "Bitmap.h"
#include "MapFixture.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr QRgb LabelInk = 0xFF0000; // labels are red, everything else is not
constexpr QRgb Black = 0x000000;
constexpr QRgb White = 0xFFFFFF;

class LabelsTest : public TMapTest {
protected:
  LabelsTest() { Map->SetColor(clWhite); }

  // A layer with AutoLabel on, a text field "name" and a number field "rank",
  // whose labels are red.
  TMapLayer& LabelledLayer(const std::string& Name) {
    TMapLayer& Layer = *Map->Layers()->Add("", Name);
    Layer.Fields().Add("name", dtString, 40);
    Layer.Fields().Add("rank", dtInteger, 0);
    Layer.DefaultFont().SetColor(clRed);
    Layer.SetAutoLabel(true);
    return Layer;
  }

  // A black marker 'x' at (X, Y) with a name and a rank.
  TSymbol& Town(TMapLayer& Layer, Extended X, Extended Y, const std::string& Name, int Rank = 0) {
    TSymbol& Symbol = AddSymbol(Layer, X, Y);
    Symbol.SetShape('x');
    Symbol.Font().SetColor(clBlack);
    Symbol.Fields().FieldByName("name")->SetAsString(Name);
    Symbol.Fields().FieldByName("rank")->SetAsInteger(Rank);
    return Symbol;
  }

  const TPlacedLabel* LabelOf(const TCustomMapObject& Object) const {
    for (const TPlacedLabel& Label : Map->PlacedLabels())
      if (Label.Object == &Object) return &Label;
    return nullptr;
  }

  static bool Overlap(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
  }
  static bool Covers(const TRect& Box, int X, int Y) {
    return Box.Left <= X && X < Box.Right && Box.Top <= Y && Y < Box.Bottom;
  }

  // Every pixel of label ink lies in a placed label's box, and every placed
  // label shows some ink.
  void ExpectInkOnlyInLabels(const QImage& Picture) const {
    const std::vector<TPlacedLabel>& Labels = Map->PlacedLabels();
    std::vector<bool> Inked(Labels.size(), false);
    int Stray = 0;
    for (int Y = 0; Y < Picture.height(); ++Y)
      for (int X = 0; X < Picture.width(); ++X) {
        if ((Picture.pixel(X, Y) & 0xFFFFFF) != LabelInk) continue;
        bool Found = false;
        for (std::size_t I = 0; I < Labels.size(); ++I)
          if (Covers(Labels[I].Box, X, Y)) Inked[I] = Found = true;
        if (!Found) ++Stray;
      }
    EXPECT_EQ(Stray, 0) << "label ink outside every label box";
    EXPECT_EQ(std::count(Inked.begin(), Inked.end(), false), 0) << "a placed label drew nothing";
  }
};

enum TSide { sRight, sLeft, sAbove, sBelow, sNone };

TSide SideOf(const TRect& Box, const TRect& Cell) {
  if (Box.Left >= Cell.Right && Box.Top < Cell.Bottom && Box.Bottom > Cell.Top) return sRight;
  if (Box.Right <= Cell.Left && Box.Top < Cell.Bottom && Box.Bottom > Cell.Top) return sLeft;
  if (Box.Bottom <= Cell.Top) return sAbove;
  if (Box.Top >= Cell.Bottom) return sBelow;
  return sNone;
}

// A marker's label goes right of it, else left, above, below; when all four
// are taken (by the window's edge or other markers) it is left out.
TEST_F(LabelsTest, MarkerLabelTriesRightLeftAboveBelow) {
  const struct {
    const char* Name;
    Extended X;
    std::vector<std::pair<Extended, Extended>> Blockers; // unnamed markers
    TSide Side;
  } Cases[] = {
      {"free", 0, {}, sRight},
      {"the window ends on the right", 170, {}, sLeft},
      {"markers right and left", 0, {{14, 0}, {-14, 0}}, sAbove},
      {"markers right, left and above", 0, {{14, 0}, {-14, 0}, {0, 14}}, sBelow},
      {"markers on all sides", 0, {{14, 0}, {-14, 0}, {0, 14}, {0, -14}}, sNone},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->Layers()->Clear();
    TMapLayer& Layer = LabelledLayer("towns");
    for (const auto& [X, Y] : Case.Blockers) Town(Layer, X, Y, "");
    const TSymbol& Subject = Town(Layer, Case.X, 0, "Abc");
    Map->Paint();
    const TPlacedLabel* Label = LabelOf(Subject);
    ASSERT_EQ(Label == nullptr, Case.Side == sNone);
    if (Label) {
      EXPECT_EQ(SideOf(Label->Box, Subject.DrawnCell()), Case.Side);
    }
    ExpectInkOnlyInLabels(Map->MapBitmap()->Image());
  }
}

// Over two dense layers of towns: no label shares a pixel with another label
// or with any town's marker, every label lies within the window, and the ink
// drawn matches the boxes placed.
TEST_F(LabelsTest, DenseLayersGetLabelsWithoutOverlaps) {
  std::mt19937 Random(7);
  std::uniform_real_distribution<double> X(-178, 178), Y(-88, 88);
  std::uniform_int_distribution<int> Length(1, 9), Letter('a', 'z');
  std::vector<const TSymbol*> Towns;
  for (const char* Name : {"villages", "towns"}) {
    TMapLayer& Layer = LabelledLayer(Name);
    for (int Index = 0; Index < 120; ++Index) {
      std::string Text(static_cast<std::size_t>(Length(Random)), ' ');
      for (char& C : Text) C = static_cast<char>(Letter(Random));
      Towns.push_back(&Town(Layer, X(Random), Y(Random), Text));
    }
  }
  Map->Paint();
  const std::vector<TPlacedLabel>& Labels = Map->PlacedLabels();
  ASSERT_GT(Labels.size(), 20u);
  const TRect Client = Rect(0, 0, Map->ClientWidth(), Map->ClientHeight());
  for (std::size_t I = 0; I < Labels.size(); ++I) {
    const TRect& Box = Labels[I].Box;
    EXPECT_TRUE(Box.Left >= 0 && Box.Top >= 0 && Box.Right <= Client.Right &&
                Box.Bottom <= Client.Bottom);
    for (std::size_t J = I + 1; J < Labels.size(); ++J)
      EXPECT_FALSE(Overlap(Box, Labels[J].Box)) << I << " and " << J;
    for (const TSymbol* Marker : Towns)
      EXPECT_FALSE(Overlap(Box, Marker->DrawnCell())) << "label " << I << " covers a marker";
  }
  ExpectInkOnlyInLabels(Map->MapBitmap()->Image());
}

// An area's label sits inside it, also where the middle of its bounding box
// lies outside the area (a bay, or a hole).
TEST_F(LabelsTest, AreaLabelLiesInsideConcaveAndHoledAreas) {
  using TRingPoints = std::vector<std::pair<Extended, Extended>>;
  const struct {
    const char* Name;
    std::vector<TRingPoints> Rings;
  } Cases[] = {
      {"U",
       {{{-60, -40}, {60, -40}, {60, 40}, {30, 40}, {30, -10}, {-30, -10}, {-30, 40}, {-60, 40}}}},
      {"L", {{{-60, -40}, {60, -40}, {60, -10}, {-30, -10}, {-30, 40}, {-60, 40}}}},
      {"frame",
       {{{-60, -40}, {60, -40}, {60, 40}, {-60, 40}},
        {{-45, -25}, {45, -25}, {45, 25}, {-45, 25}}}},
      {"frame around an island too small for the label",
       {{{-60, -40}, {60, -40}, {60, 40}, {-60, 40}},
        {{-45, -25}, {45, -25}, {45, 25}, {-45, 25}},
        {{20, -3}, {26, -3}, {26, 3}, {20, 3}}}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->Layers()->Clear();
    TMapLayer& Layer = LabelledLayer("areas");
    auto& Area = static_cast<TRegion&>(*Layer.NewObject(&NewMapObject<TRegion>));
    for (const TRingPoints& Ring : Case.Rings) {
      TMapPoints& Points = Area.Parts().Add().Points();
      for (const auto& [X, Y] : Ring) Points.Add(X, Y, 0);
    }
    Area.Fields().FieldByName("name")->SetAsString("Land");
    ASSERT_FALSE(Area.ContainsPoint(0, 0)) << "the bounding box's middle is outside";
    Map->Paint();
    const TPlacedLabel* Label = LabelOf(Area);
    ASSERT_NE(Label, nullptr);
    // The label's middle and both ends of its middle row lie in the area.
    const int MiddleY = (Label->Box.Top + Label->Box.Bottom) / 2;
    for (const int X :
         {Label->Box.Left, (Label->Box.Left + Label->Box.Right) / 2, Label->Box.Right - 1}) {
      Extended MX = 0, MY = 0;
      Map->ScreenToMap(X, MiddleY, MX, MY);
      EXPECT_TRUE(Area.ContainsPoint(MX, MY)) << "pixel " << X << ", " << MiddleY;
    }
  }
}

// The stretches inside an area are found by the even-odd rule over all
// rings, widest first.
TEST(WidestInsideRuns, HolesSplitRowsAndTheWidestComesFirst) {
  const std::vector<TPixelRing> Rings = {
      {{0, 0}, {100, 0}, {100, 50}, {0, 50}},
      {{20, 10}, {60, 10}, {60, 40}, {20, 40}},
  };
  const std::vector<TInsideRun> Runs =
      WidestInsideRuns(Rings, Rect(0, 0, 101, 51), Rect(0, 0, 400, 400), 5);
  ASSERT_EQ(Runs.size(), 5u);
  // Rows 5 and 45 miss the hole: the whole width; rows 15, 25, 35 keep the
  // part right of the hole (40 pixels wide) over the left one (20).
  EXPECT_EQ(Runs[0].Width(), 100);
  EXPECT_EQ(Runs[1].Width(), 100);
  for (std::size_t I = 2; I < 5; ++I) {
    EXPECT_EQ(Runs[I].Left, 60);
    EXPECT_EQ(Runs[I].Right, 100);
  }
  const std::vector<TInsideRun> Clipped =
      WidestInsideRuns(Rings, Rect(0, 0, 101, 51), Rect(0, 0, 50, 400), 5);
  ASSERT_FALSE(Clipped.empty());
  EXPECT_EQ(Clipped[0].Right, 50) << "cut to the clip rectangle";
}

// A line's label is centred on the middle of its longest segment as far as
// the view shows it.
TEST_F(LabelsTest, LineLabelSitsOnTheLongestVisibleSegment) {
  const struct {
    const char* Name;
    std::vector<std::pair<Extended, Extended>> Points;
    TPoint Middle; // in pixels
  } Cases[] = {
      {"all in view", {{-170, -50}, {-140, -50}, {-20, -50}, {-20, -10}}, {100, 140}},
      {"the longest runs out of view", {{-170, -50}, {-70, -50}, {-70, -5000}}, {60, 140}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->Layers()->Clear();
    TMapLayer& Layer = LabelledLayer("roads");
    auto& Road = static_cast<TPolyline&>(*Layer.NewObject(&NewMapObject<TPolyline>));
    TMapPoints& Points = Road.Parts().Add().Points();
    for (const auto& [X, Y] : Case.Points) Points.Add(X, Y, 0);
    Road.Fields().FieldByName("name")->SetAsString("Road");
    Map->Paint();
    const TPlacedLabel* Label = LabelOf(Road);
    ASSERT_NE(Label, nullptr);
    EXPECT_NEAR((Label->Box.Left + Label->Box.Right) / 2.0, Case.Middle.x, 1);
    EXPECT_NEAR((Label->Box.Top + Label->Box.Bottom) / 2.0, Case.Middle.y, 1);
  }
}

// Two towns on one spot: the one placed first takes the right side, the
// other goes left. The top layer places first; within a layer the larger
// priority, else the earlier object.
TEST_F(LabelsTest, TopLayerAndPriorityPlaceFirst) {
  const struct {
    const char* Name;
    bool TwoLayers;
    const char* PriorityField;
    int FirstRank, SecondRank;
    bool FirstGetsRight;
  } Cases[] = {
      {"two layers: the top one wins", true, "", 0, 0, false},
      {"one layer, list order", false, "", 0, 0, true},
      {"one layer, larger priority", false, "rank", 1, 5, false},
      {"one layer, equal priority keeps list order", false, "RANK", 3, 3, true},
      {"a priority field the layer lacks keeps list order", false, "size", 1, 5, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->Layers()->Clear();
    TMapLayer& Lower = LabelledLayer("lower");
    TMapLayer& Upper = Case.TwoLayers ? LabelledLayer("upper") : Lower;
    Lower.SetLabelPriorityField(Case.PriorityField);
    const TSymbol& First = Town(Lower, 0, 0, "First", Case.FirstRank);
    const TSymbol& Second = Town(Upper, 0, 0, "Second", Case.SecondRank);
    Map->Paint();
    const TPlacedLabel* FirstLabel = LabelOf(First);
    const TPlacedLabel* SecondLabel = LabelOf(Second);
    ASSERT_TRUE(FirstLabel && SecondLabel);
    EXPECT_EQ(SideOf(FirstLabel->Box, First.DrawnCell()), Case.FirstGetsRight ? sRight : sLeft);
    EXPECT_EQ(SideOf(SecondLabel->Box, Second.DrawnCell()), Case.FirstGetsRight ? sLeft : sRight);
  }
}

// The label field picks what is written: by name in any letter case, the
// first field when empty; a name the layer lacks writes nothing. Texts are
// shown in the layer's character set.
TEST_F(LabelsTest, LabelFieldChoosesTheText) {
  TMapLayer& Layer = LabelledLayer("towns");
  Layer.SetCharset("WindowsCyrillic");
  const TSymbol& Subject = Town(Layer, 0, 0, "\xcc\xee\xf1\xea\xe2\xe0", 42);
  const struct {
    const char* Field;
    const char16_t* Text; // null: no label
  } Cases[] = {{"", u"Москва"}, {"Rank", u"42"}, {"name", u"Москва"}, {"population", nullptr}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Field);
    Layer.SetLabelField(Case.Field);
    Map->Paint();
    const TPlacedLabel* Label = LabelOf(Subject);
    ASSERT_EQ(Label != nullptr, Case.Text != nullptr);
    if (Label) {
      EXPECT_EQ(Label->Text, QString::fromUtf16(Case.Text));
    }
  }
}

// Turning AutoLabel, and changing the field while it is on, costs one
// repaint and the observers still hear of the switch; with labels off again
// the picture is what it was before they were on.
TEST_F(LabelsTest, SwitchesRepaintOnceAndOffRestoresThePicture) {
  TMapLayer& Layer = LabelledLayer("towns");
  Layer.SetAutoLabel(false);
  Town(Layer, 0, 0, "Abc", 7);
  TEventLog Events;
  TRecordingLink Link(Events);
  Link.SetMap(Map);
  TPaintCounter Paints(*Map);
  Window->show();
  QApplication::processEvents();
  const QImage Unlabelled = Map->MapBitmap()->Image().copy();
  const struct {
    const char* Name;
    std::function<void()> Change;
    int Paints;
  } Steps[] = {
      {"AutoLabel on", [&] { Layer.SetAutoLabel(true); }, 1},
      {"AutoLabel on again", [&] { Layer.SetAutoLabel(true); }, 0},
      {"another field", [&] { Layer.SetLabelField("rank"); }, 1},
      {"the same field", [&] { Layer.SetLabelField("rank"); }, 0},
      {"priority field", [&] { Layer.SetLabelPriorityField("rank"); }, 1},
      {"halo", [&] { Layer.SetLabelHalo(true); }, 1},
      {"AutoLabel off", [&] { Layer.SetAutoLabel(false); }, 1},
      {"field while off", [&] { Layer.SetLabelField("name"); }, 0},
  };
  for (const auto& Step : Steps) EXPECT_EQ(Paints.After(Step.Change), Step.Paints) << Step.Name;
  EXPECT_EQ(std::count(Events.Lines.begin(), Events.Lines.end(), "mdlLayerAutolabelChanged"), 3);
  EXPECT_EQ(Map->MapBitmap()->Image(), Unlabelled);
}

// The picture handed out holds the labels.
TEST_F(LabelsTest, AssignToBitmapHoldsTheLabels) {
  TMapLayer& Layer = LabelledLayer("towns");
  Town(Layer, -50, 0, "West");
  Town(Layer, 50, 20, "East");
  Window->show();
  QApplication::processEvents();
  TBitmap Copy;
  Map->AssignToBitmap(Copy);
  ASSERT_EQ(Map->PlacedLabels().size(), 2u);
  ExpectInkOnlyInLabels(Copy.Image());
}

// With the halo on, label ink never touches the dark area under it.
TEST_F(LabelsTest, HaloKeepsTheMapColourAroundTheText) {
  for (const bool Halo : {false, true}) {
    SCOPED_TRACE(Halo ? "halo" : "no halo");
    Map->Layers()->Clear();
    TMapLayer& Ground = *Map->Layers()->Add("", "ground");
    Ground.DefaultBrush().SetColor(clBlack);
    AddObject<TRegion>(Ground, {{{-180, -90}, {180, -90}, {180, 90}, {-180, 90}}});
    TMapLayer& Layer = LabelledLayer("towns");
    Layer.SetLabelHalo(Halo);
    Town(Layer, -100, 0, "Halo");
    Town(Layer, 0, 40, "Ring");
    Map->Paint();
    ASSERT_EQ(Map->PlacedLabels().size(), 2u);
    const QImage& Picture = Map->MapBitmap()->Image();
    int InkByBlack = 0;
    for (int Y = 1; Y + 1 < Picture.height(); ++Y)
      for (int X = 1; X + 1 < Picture.width(); ++X) {
        if ((Picture.pixel(X, Y) & 0xFFFFFF) != LabelInk) continue;
        for (int DY = -1; DY <= 1; ++DY)
          for (int DX = -1; DX <= 1; ++DX)
            if ((Picture.pixel(X + DX, Y + DY) & 0xFFFFFF) == Black) ++InkByBlack;
      }
    if (Halo)
      EXPECT_EQ(InkByBlack, 0);
    else
      EXPECT_GT(InkByBlack, 0);
    ExpectInkOnlyInLabels(Picture);
    EXPECT_EQ(Picture.pixel(2, 2) & 0xFFFFFF, Black) << "the area is painted";
    static_cast<void>(White);
  }
}

// A town added while the paint runs is drawn at once and again with its
// layer: it is listed twice, and still gets one label.
TEST_F(LabelsTest, ObjectDrawnTwiceInOnePaintGetsOneLabel) {
  LabelledLayer("lower");
  TMapLayer& Upper = LabelledLayer("upper");
  Town(Upper, -100, 0, "Old");
  const TSymbol* Added = nullptr;
  Map->SetOnShowProgress([&](TObject*, int Progress) {
    if (Progress == 0 && !Added) Added = &Town(Upper, 0, 0, "New");
  });
  Map->Paint();
  ASSERT_NE(Added, nullptr);
  ASSERT_EQ(Map->Displayed()->Count(), 3) << "the new town is listed twice";
  EXPECT_EQ(std::count_if(Map->PlacedLabels().begin(), Map->PlacedLabels().end(),
                          [&](const TPlacedLabel& Label) { return Label.Object == Added; }),
            1);
  EXPECT_EQ(Map->PlacedLabels().size(), 2u);
}

// Handlers called during the paint and the observers of the switch may
// delete, add and switch anything: the labels drawn are those of objects
// still there.
TEST_F(LabelsTest, ForeignCodeDuringPaintAndNotificationStaysSafe) {
  TMapLayer& Lower = LabelledLayer("lower");
  for (int Index = 0; Index < 20; ++Index) Town(Lower, -170 + Index * 17, 0, "L");
  TMapLayer& Upper = LabelledLayer("upper");
  for (int Index = 0; Index < 20; ++Index) Town(Upper, -170 + Index * 17, 40, "U");
  // After the lower layer painted, a handler deletes half of its towns and
  // the whole upper layer goes before it paints.
  Map->SetOnShowProgress([&](TObject*, int Progress) {
    if (Progress != 0 || Map->Layers()->Count() < 2) return;
    for (int Index = Lower.GetObjectCount() - 1; Index >= 0; Index -= 2) Lower.DeleteObject(Index);
    Map->Layers()->Delete(1);
  });
  Map->Paint();
  ASSERT_EQ(Map->Layers()->Count(), 1);
  ASSERT_EQ(Lower.GetObjectCount(), 10);
  EXPECT_EQ(Map->PlacedLabels().size(), 10u);
  for (const TPlacedLabel& Label : Map->PlacedLabels()) {
    bool Listed = false;
    for (const auto& Object : Lower) Listed = Listed || Object.get() == Label.Object;
    EXPECT_TRUE(Listed);
  }
  ExpectInkOnlyInLabels(Map->MapBitmap()->Image());
  Map->SetOnShowProgress(nullptr);

  // An observer of the switch changes the field, adds a labelled layer and
  // switches the labels again from inside the notification.
  struct TMeddlingLink : TMapDataLink {
    TMapLayer* Layer = nullptr;
    int Calls = 0;
    void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override {
      TMapDataLink::MapEvent(Event, Sender, Info);
      if (Event != mdlLayerAutolabelChanged || ++Calls > 1) return;
      Layer->SetLabelField("rank");
      TMapLayer& Added = *Map()->Layers()->Add("", "added");
      Added.SetAutoLabel(true);
      Layer->SetAutoLabel(!Layer->AutoLabel());
    }
  } Meddling;
  Meddling.Layer = &Lower;
  Meddling.SetMap(Map);
  Lower.SetAutoLabel(false);
  EXPECT_TRUE(Lower.AutoLabel()) << "the observer switched it back on";
  Map->Paint();
  EXPECT_EQ(Map->PlacedLabels().size(), 10u);
  for (const TPlacedLabel& Label : Map->PlacedLabels()) EXPECT_EQ(Label.Text, "0");
}

} // namespace
