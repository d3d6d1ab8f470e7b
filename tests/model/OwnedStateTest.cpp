// Objects hold their styles and records as their own, however the values
// are stored underneath: a change to one object, or to the layer's defaults
// or field definitions after objects were added, reaches nothing else.
#include "MapLayer.h"
#include "MapObject.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Everything a caller can read of an object's styles and record.
std::string Snapshot(const TCustomMapObject& Object) {
  std::ostringstream Text;
  const TPen& Pen = Object.Pen();
  const TBrush& Brush = Object.Brush();
  const TFont& Font = Object.Font();
  Text << "pen " << Pen.Color() << ' ' << Pen.Width() << ' ' << int(Pen.Style()) << ' '
       << int(Pen.Mode()) << "; brush " << Brush.Color() << ' ' << int(Brush.Style()) << ' '
       << Brush.Bitmap() << "; font " << Font.Name() << ' ' << Font.Size() << ' ' << Font.Color()
       << ' ' << int(Font.Style());
  for (const TDataField& Field : Object.Fields())
    Text << "; " << Field.Name() << ' ' << int(Field.DataType()) << ' ' << Field.Size() << ' '
         << Field.IsPrimaryKey() << Field.Visible() << " default "
         << Field.DefaultValue().ToString() << " value " << Field.Value().ToString();
  return Text.str();
}

void MakeFields(TDataFields& Fields) {
  Fields.Add("Name", dtString, 20).SetDefaultValue("none");
  Fields.Add("Code", dtString, 0);
  Fields.Add("Pop", dtInteger, 0).SetIsPrimaryKey(true);
}

// A layer with defaults and field definitions, and three objects it made.
struct TLayerOfThree {
  TLayerOfThree() {
    MakeFields(Layer.Fields());
    Layer.DefaultPen().SetColor(clRed);
    Layer.DefaultBrush().SetColor(clYellow);
    Layer.DefaultFont().SetName("Serif");
    for (int Index = 0; Index < 3; ++Index) {
      TCustomMapObject* Object = Layer.NewObject(NewMapObject<TCustomMapObject>);
      Object->Fields()[0].SetAsString("same");
      Object->Fields()[2].SetAsInteger(5);
      Objects.push_back(Object);
    }
  }
  TMapLayer Layer;
  std::vector<TCustomMapObject*> Objects; // owned by Layer
};

TEST(OwnedState, ChangingOneObjectLeavesTheOthers) {
  const struct {
    const char* Change;
    std::function<void(TCustomMapObject&)> Apply;
  } Cases[] = {
      {"pen colour", [](TCustomMapObject& O) { O.Pen().SetColor(clFuchsia); }},
      {"pen width", [](TCustomMapObject& O) { O.Pen().SetWidth(4); }},
      {"pen replaced", [](TCustomMapObject& O) { O.SetPen(TPen()); }},
      {"brush colour", [](TCustomMapObject& O) { O.Brush().SetColor(clWhite); }},
      {"brush style", [](TCustomMapObject& O) { O.Brush().SetStyle(bsClear); }},
      {"font name", [](TCustomMapObject& O) { O.Font().SetName("Mono"); }},
      {"font size", [](TCustomMapObject& O) { O.Font().SetSize(30); }},
      {"font replaced", [](TCustomMapObject& O) { O.SetFont(TFont()); }},
      {"font named as another",
       [](TCustomMapObject& O) {
         TFont Other;
         Other.SetName("Mono");
         O.Font().SetNameOf(Other);
       }},
      {"field value", [](TCustomMapObject& O) { O.Fields()[0].SetAsString("other"); }},
      {"field name", [](TCustomMapObject& O) { O.Fields()[0].SetName("Title"); }},
      {"field size", [](TCustomMapObject& O) { O.Fields()[1].SetSize(7); }},
      {"field type", [](TCustomMapObject& O) { O.Fields()[2].SetDataType(dtFloat); }},
      {"field key", [](TCustomMapObject& O) { O.Fields()[2].SetIsPrimaryKey(false); }},
      {"field hidden", [](TCustomMapObject& O) { O.Fields()[1].SetVisible(false); }},
      {"field default", [](TCustomMapObject& O) { O.Fields()[0].SetDefaultValue("x"); }},
      {"field assigned", [](TCustomMapObject& O) { O.Fields().SetFields(1, O.Fields()[2]); }},
      {"field added", [](TCustomMapObject& O) { O.Fields().Add("Extra", dtDate, 0); }},
      {"field deleted", [](TCustomMapObject& O) { O.Fields().Delete(0); }},
      {"record replaced",
       [](TCustomMapObject& O) {
         TDataFields Other;
         Other.Add("Only", dtTime, 0);
         O.SetFields(Other);
       }},
  };
  for (const auto& Case : Cases)
    for (std::size_t Changed = 0; Changed < 3; ++Changed) {
      SCOPED_TRACE(Case.Change);
      TLayerOfThree Fresh;
      std::vector<std::string> Before;
      for (const TCustomMapObject* Object : Fresh.Objects) Before.push_back(Snapshot(*Object));
      Case.Apply(*Fresh.Objects[Changed]);
      for (std::size_t Index = 0; Index < Fresh.Objects.size(); ++Index)
        if (Index == Changed)
          EXPECT_NE(Snapshot(*Fresh.Objects[Index]), Before[Index]) << "the change took";
        else
          EXPECT_EQ(Snapshot(*Fresh.Objects[Index]), Before[Index]) << "object " << Index;
    }
}

TEST(OwnedState, LaterLayerChangesReachOnlyNewObjects) {
  const struct {
    const char* Change;
    std::function<void(TMapLayer&)> Apply;
  } Cases[] = {
      {"default pen", [](TMapLayer& L) { L.DefaultPen().SetWidth(3); }},
      {"default pen set", [](TMapLayer& L) { L.SetDefaultPen(TPen()); }},
      {"default brush", [](TMapLayer& L) { L.DefaultBrush().SetColor(clNone); }},
      {"default font", [](TMapLayer& L) { L.DefaultFont().SetName("Mono"); }},
      {"default font size", [](TMapLayer& L) { L.DefaultFont().SetSize(14); }},
      {"definition name", [](TMapLayer& L) { L.Fields()[0].SetName("Title"); }},
      {"definition type", [](TMapLayer& L) { L.Fields()[1].SetDataType(dtInteger); }},
      {"definition size", [](TMapLayer& L) { L.Fields()[1].SetSize(3); }},
      {"definition default", [](TMapLayer& L) { L.Fields()[0].SetDefaultValue("x"); }},
      {"definition hidden", [](TMapLayer& L) { L.Fields()[2].SetVisible(false); }},
      {"definition key", [](TMapLayer& L) { L.Fields()[2].SetIsPrimaryKey(false); }},
      {"definition value", [](TMapLayer& L) { L.Fields()[2].SetAsInteger(9); }},
      {"definition added", [](TMapLayer& L) { L.Fields().Add("Extra", dtDate, 0); }},
      {"definitions cleared", [](TMapLayer& L) { L.Fields().Clear(); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Change);
    TLayerOfThree Fresh;
    std::vector<std::string> Before;
    for (const TCustomMapObject* Object : Fresh.Objects) Before.push_back(Snapshot(*Object));
    const std::string NewBefore = Snapshot(*Fresh.Layer.NewObject(NewMapObject<TCustomMapObject>));
    Case.Apply(Fresh.Layer);
    for (std::size_t Index = 0; Index < Fresh.Objects.size(); ++Index)
      EXPECT_EQ(Snapshot(*Fresh.Objects[Index]), Before[Index]) << "object " << Index;
    EXPECT_NE(Snapshot(*Fresh.Layer.NewObject(NewMapObject<TCustomMapObject>)), NewBefore)
        << "an object added later has the change";
  }
}

// The same changes on objects whose records were filled as a load fills
// them (all values at once) and never read before the change: what the
// changed object's neighbours show afterwards equals what the objects of an
// untouched twin layer show.
TEST(OwnedState, ChangingOneStoredRecordLeavesTheOthers) {
  const auto Fill = [](TLayerOfThree& Layer) {
    for (std::size_t Index = 0; Index < Layer.Objects.size(); ++Index) {
      const std::string Name = "city " + std::to_string(Index);
      const TFieldValue Values[] = {
          {varString, 0, 0, Name}, {varEmpty, 0, 0, {}}, {varInteger, 5, 0, {}}};
      Layer.Objects[Index]->Fields().SetValues(Values);
    }
  };
  const struct {
    const char* Change;
    std::function<void(TCustomMapObject&)> Apply;
  } Cases[] = {
      {"field value", [](TCustomMapObject& O) { O.Fields()[0].SetAsString("other"); }},
      {"field name", [](TCustomMapObject& O) { O.Fields()[0].SetName("Title"); }},
      {"field type", [](TCustomMapObject& O) { O.Fields()[2].SetDataType(dtFloat); }},
      {"field default", [](TCustomMapObject& O) { O.Fields()[0].SetDefaultValue("x"); }},
      {"field by name", [](TCustomMapObject& O) { O.Fields().FieldByName("pop")->SetSize(2); }},
      {"field assigned", [](TCustomMapObject& O) { O.Fields().SetFields(1, O.Fields()[2]); }},
      {"field added", [](TCustomMapObject& O) { O.Fields().Add("Extra", dtDate, 0); }},
      {"field deleted", [](TCustomMapObject& O) { O.Fields().Delete(1); }},
      {"record stored again",
       [](TCustomMapObject& O) {
         const TFieldValue Values[] = {{varDate, 0, 45000.5, {}}};
         O.Fields().SetValues(Values);
       }},
      {"record copied from another",
       [](TCustomMapObject& O) { O.SetFields(O.Layer()->GetObjects(2)->Fields()); }},
  };
  for (const auto& Case : Cases)
    for (std::size_t Changed = 0; Changed < 2; ++Changed) {
      SCOPED_TRACE(Case.Change);
      TLayerOfThree Twin, Fresh;
      Fill(Twin);
      Fill(Fresh);
      Case.Apply(*Fresh.Objects[Changed]);
      for (std::size_t Index = 0; Index < Fresh.Objects.size(); ++Index)
        if (Index == Changed)
          EXPECT_NE(Snapshot(*Fresh.Objects[Index]), Snapshot(*Twin.Objects[Index]))
              << "the change took";
        else
          EXPECT_EQ(Snapshot(*Fresh.Objects[Index]), Snapshot(*Twin.Objects[Index]))
              << "object " << Index;
    }
}

// Fields copied from each other start with equal definitions; a change to a
// copy, then to the source, then a copy of a copy, each stays where it was made.
TEST(OwnedFields, CopiesOfCopiesStayApart) {
  TDataFields Source;
  MakeFields(Source);
  TDataFields First;
  First.Assign(Source);
  TDataFields Second;
  Second.Assign(First);
  First[1].SetSize(9);
  Source[1].SetName("Id");
  TDataFields Third;
  Third.Assign(Second);
  Second[1].SetVisible(false);
  const struct {
    const TDataFields* Fields;
    const char* Name;
    int Size;
    bool Visible;
  } Cases[] = {{&Source, "Id", 255, true},
               {&First, "Code", 9, true},
               {&Second, "Code", 255, false},
               {&Third, "Code", 255, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ((*Case.Fields)[1].Name(), Case.Name);
    EXPECT_EQ((*Case.Fields)[1].Size(), Case.Size);
    EXPECT_EQ((*Case.Fields)[1].Visible(), Case.Visible);
    EXPECT_EQ((*Case.Fields)[0].DefaultValue(), TVariant("none"));
  }
}

} // namespace
