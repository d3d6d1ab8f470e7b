// Objects hold their styles and records as their own, however the values
// are stored underneath: a change to one object, or to the layer's defaults
// or field definitions after objects were added, reaches nothing else.
#include "Bitmap.h"
#include "MapLayer.h"
#include "MapObject.h"
#include "MifReader.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Everything a caller can read of an object's styles and record.
std::string Snapshot(const TCustomMapObject& Object) {
  // The snapshot puts every readable value into one string, so two snapshots are equal only when
  // every style value, every field definition and every field value match. The tests compare a
  // snapshot taken before a change with one taken after it, or with one of an untouched twin.
  std::ostringstream Text;
  const TPen& Pen = Object.Pen();
  const TBrush& Brush = Object.Brush();
  const TFont& Font = Object.Font();
  // Style, mode, style flags and symbol form are cast to int so that the stream prints them as
  // numbers. The Mif-prefixed values after "written" are kept in the text, so a change to one of
  // them alone still alters the snapshot.
  Text << "pen " << Pen.Color() << ' ' << Pen.Width() << ' ' << int(Pen.Style()) << ' '
       << int(Pen.Mode()) << " written " << Pen.MifWidth() << ' ' << Pen.MifPattern() << "; brush "
       << Brush.Color() << ' ' << int(Brush.Style()) << ' ' << Brush.Bitmap() << " written "
       << Brush.MifPattern() << ' ' << Brush.MifBackColor() << "; font " << Font.Name() << ' '
       << Font.Size() << ' ' << Font.Color() << ' ' << int(Font.Style()) << " written "
       << int(Font.MifSymbolForm()) << ' ' << Font.MifSymbolStyle() << ' ' << Font.MifRotation();
  // Each field adds its name, type, size, key and visible flags, its default and its value. A
  // change to a definition and a change to a value both show here. A field added or deleted
  // changes the number of segments.
  for (const TDataField& Field : Object.Fields())
    Text << "; " << Field.Name() << ' ' << int(Field.DataType()) << ' ' << Field.Size() << ' '
         << Field.IsPrimaryKey() << Field.Visible() << " default "
         << Field.DefaultValue().ToString() << " value " << Field.Value().ToString();
  return Text.str();
}

// Makes three fields: a string with a size of 20 and the default "none", a string made with a size
// of 0, and an integer primary key. In CopiesOfCopiesStayApart the second field is expected to
// report a size of 255.
void MakeFields(TDataFields& Fields) {
  Fields.Add("Name", dtString, 20).SetDefaultValue("none");
  Fields.Add("Code", dtString, 0);
  Fields.Add("Pop", dtInteger, 0).SetIsPrimaryKey(true);
}

// A layer with defaults and field definitions, and three objects it made.
struct TLayerOfThree {
  // The fields and defaults are set on the layer before any object is made, so each object starts
  // from them. All three objects then get the same two values, so their snapshots start equal and
  // any difference afterwards comes only from the change under test.
  TLayerOfThree() {
    MakeFields(Layer.Fields());
    Layer.DefaultPen().SetColor(clRed);
    Layer.DefaultBrush().SetColor(clYellow);
    Layer.DefaultFont().SetName("Serif");
    for (int Index = 0; Index < 3; ++Index) {
      // NewMapObject<TCustomMapObject> is passed as the factory. The layer keeps the object it
      // returns, and the pointer stays valid while Layer lives.
      TCustomMapObject* Object = Layer.NewObject(NewMapObject<TCustomMapObject>);
      Object->Fields()[0].SetAsString("same");
      Object->Fields()[2].SetAsInteger(5);
      Objects.push_back(Object);
    }
  }
  TMapLayer Layer;
  // Holds only the three objects made here, in creation order, matching GetObjects(0) to
  // GetObjects(2). Objects that a case makes later are not listed, so they are never compared.
  std::vector<TCustomMapObject*> Objects; // owned by Layer
};

// Change labels the case for SCOPED_TRACE. Apply makes the change on the one object it is given.
struct TObjectChange {
  const char* Change;
  std::function<void(TCustomMapObject&)> Apply;
};

// Another object of O's layer.
TCustomMapObject& Neighbour(const TCustomMapObject& O) {
  // Needs at least two objects in the layer. For object 0 it gives object 1, and for any other
  // object it gives object 0. For example, object 2 gets object 0.
  TCustomMapObject* First = O.Layer()->GetObjects(0);
  return First != &O ? *First : *O.Layer()->GetObjects(1);
}

// A function-local static keeps the pointer valid for the whole run, and every call returns the
// same address. This lets cases on different layers set the same bitmap.
const TBitmap* PatternBitmap() {
  static const TBitmap Pattern;
  return &Pattern;
}

// Every way to change one object's pen, brush or font: the setters, the
// accessors' references (written at once, assigned to, or kept while the
// object takes shared styles again and written afterwards).
std::vector<TObjectChange> StyleChanges() {
  // Each call builds a new list. Every entry must change something a snapshot shows, because the
  // changed object is checked to differ afterwards.
  return {
      {"pen colour", [](TCustomMapObject& O) { O.Pen().SetColor(clFuchsia); }},
      {"pen width", [](TCustomMapObject& O) { O.Pen().SetWidth(4); }},
      {"pen style", [](TCustomMapObject& O) { O.Pen().SetStyle(psDot); }},
      {"pen mode", [](TCustomMapObject& O) { O.Pen().SetMode(pmXor); }},
      {"pen written width", [](TCustomMapObject& O) { O.Pen().SetMifWidth(3); }},
      {"pen written pattern", [](TCustomMapObject& O) { O.Pen().SetMifPattern(5); }},
      {"pen replaced", [](TCustomMapObject& O) { O.SetPen(TPen()); }},
      {"pen assigned", [](TCustomMapObject& O) { O.Pen() = TPen(); }},
      {"pen set equal, then changed",
       [](TCustomMapObject& O) {
         // std::as_const selects the const overload of Pen. The object is first given a pen equal
         // to its own, and is then written. The write must still reach this object alone.
         O.SetPen(std::as_const(O).Pen());
         O.Pen().SetWidth(6);
       }},
      {"pen copied from a neighbour, then changed",
       [](TCustomMapObject& O) {
         // After the copy the two pens are equal in value. The later write to O's pen must not
         // show up in the neighbour's snapshot.
         O.SetPen(std::as_const(Neighbour(O)).Pen());
         O.Pen().SetColor(clLime);
       }},
      {"brush colour", [](TCustomMapObject& O) { O.Brush().SetColor(clWhite); }},
      {"brush style", [](TCustomMapObject& O) { O.Brush().SetStyle(bsClear); }},
      {"brush pattern bitmap", [](TCustomMapObject& O) { O.Brush().SetBitmap(PatternBitmap()); }},
      {"brush written pattern", [](TCustomMapObject& O) { O.Brush().SetMifPattern(7); }},
      {"brush background", [](TCustomMapObject& O) { O.Brush().SetMifBackColor(clBlack); }},
      {"brush replaced", [](TCustomMapObject& O) { O.SetBrush(TBrush()); }},
      {"brush assigned", [](TCustomMapObject& O) { O.Brush() = TBrush(); }},
      {"font name", [](TCustomMapObject& O) { O.Font().SetName("Mono"); }},
      {"font size", [](TCustomMapObject& O) { O.Font().SetSize(30); }},
      {"font colour", [](TCustomMapObject& O) { O.Font().SetColor(clNavy); }},
      {"font style", [](TCustomMapObject& O) { O.Font().SetStyle(fsItalic | fsUnderline); }},
      {"font symbol form", [](TCustomMapObject& O) { O.Font().SetMifSymbolForm(msfCustom); }},
      {"font symbol style", [](TCustomMapObject& O) { O.Font().SetMifSymbolStyle(256); }},
      {"font rotation", [](TCustomMapObject& O) { O.Font().SetMifRotation(-30.5); }},
      {"font replaced", [](TCustomMapObject& O) { O.SetFont(TFont()); }},
      {"font assigned", [](TCustomMapObject& O) { O.Font() = TFont(); }},
      {"font named as another",
       [](TCustomMapObject& O) {
         // Other is destroyed when the lambda returns, before the snapshot reads the name. The
         // font therefore has to show the new name without Other.
         TFont Other;
         Other.SetName("Mono");
         O.Font().SetNameOf(Other);
       }},
      {"references kept while the neighbour's values are set again",
       [](TCustomMapObject& O) {
         // The references are taken before the three setters run and are written after them. The
         // writes must change only O, even though O now holds values equal to the neighbour's.
         TPen& Pen = O.Pen();
         TBrush& Brush = O.Brush();
         TFont& Font = O.Font();
         const TCustomMapObject& Other = Neighbour(O);
         O.SetPen(Other.Pen());
         O.SetBrush(Other.Brush());
         O.SetFont(Other.Font());
         Pen.SetWidth(8);
         Brush.SetColor(clMaroon);
         Font.SetSize(40);
       }},
      {"reference kept while the object takes shared styles",
       [](TCustomMapObject& O) {
         TPen& Pen = O.Pen();
         // Both objects are given the same shared styles, built from the neighbour's. The
         // neighbour's snapshot is unchanged because the values equal its own. Writing through the
         // reference taken before the sharing must then change O alone.
         const TSharedStyles Shared(std::as_const(Neighbour(O)).Styles());
         O.SetStyles(Shared);
         Neighbour(O).SetStyles(Shared);
         Pen.SetColor(clTeal);
       }},
      {"reference kept while the layer makes more objects",
       [](TCustomMapObject& O) {
         // A fourth object is made between taking the reference and writing through it. The write
         // must still change O, and the new object is not compared.
         TFont& Font = O.Font();
         O.Layer()->NewObject(NewMapObject<TCustomMapObject>);
         Font.SetName("Later");
       }},
  };
}

TEST(OwnedState, ChangingOneObjectLeavesTheOthers) {
  // The style changes are joined by changes to single fields and to the whole record. Each case is
  // applied in turn to each of the three objects.
  std::vector<TObjectChange> Cases = StyleChanges();
  Cases.insert(
      Cases.end(),
      {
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
      });
  for (const auto& Case : Cases)
    for (std::size_t Changed = 0; Changed < 3; ++Changed) {
      SCOPED_TRACE(Case.Change);
      // A new layer for every case and every changed index keeps changes from adding up across
      // iterations.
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

// Each case changes the layer after three objects exist. No existing snapshot may move, while an
// object made afterwards must show the change.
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
      {"default pen mode", [](TMapLayer& L) { L.DefaultPen().SetMode(pmNotXor); }},
      {"default pen written", [](TMapLayer& L) { L.DefaultPen().SetMifPattern(2); }},
      {"default brush set", [](TMapLayer& L) { L.SetDefaultBrush(TBrush()); }},
      {"default brush bitmap", [](TMapLayer& L) { L.DefaultBrush().SetBitmap(PatternBitmap()); }},
      {"default brush background", [](TMapLayer& L) { L.DefaultBrush().SetMifBackColor(clRed); }},
      {"default font set", [](TMapLayer& L) { L.SetDefaultFont(TFont()); }},
      {"default font colour", [](TMapLayer& L) { L.DefaultFont().SetColor(clGray); }},
      {"default font rotation", [](TMapLayer& L) { L.DefaultFont().SetMifRotation(90); }},
      {"default font named as another",
       [](TMapLayer& L) {
         TFont Other;
         Other.SetName("Mono");
         L.DefaultFont().SetNameOf(Other);
       }},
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
    // The baseline is a plain new object made before the change. The three fixture objects carry
    // values set by hand, so they cannot serve as the baseline for an object made after the
    // change.
    const std::string NewBefore = Snapshot(*Fresh.Layer.NewObject(NewMapObject<TCustomMapObject>));
    Case.Apply(Fresh.Layer);
    for (std::size_t Index = 0; Index < Fresh.Objects.size(); ++Index)
      EXPECT_EQ(Snapshot(*Fresh.Objects[Index]), Before[Index]) << "object " << Index;
    EXPECT_NE(Snapshot(*Fresh.Layer.NewObject(NewMapObject<TCustomMapObject>)), NewBefore)
        << "an object added later has the change";
  }
}

// A file of points with the same symbol, points with another, regions with
// the same pen and brush and objects without clauses (the layer's
// defaults), with a record each.
constexpr std::string_view SharingMif = R"(Version 300
Columns 1
  Name Char(10)
Data
Point 1 2
    Symbol (35,255,12)
Point 3 4
    Symbol (35,255,12)
Point 5 6
    Symbol (35,255,12)
Point 7 8
    Symbol (66,16711680,9,"DejaVu Serif",1,45)
Region 1
  4
0 0
1 0
1 1
0 0
    Pen (2,2,255)
    Brush (2,65280,255)
Region 1
  4
2 0
3 0
3 1
2 0
    Pen (2,2,255)
    Brush (2,65280,255)
Point 9 10
Point 11 12
)";
// Eight lines, one Name value for each of the eight objects, in file order: four points, two
// regions, then two points with no clauses.
constexpr std::string_view SharingMid = "a\nb\nc\nd\ne\nf\ng\nh\n";

// The defaults are set before the read, so the last two points, which have no clauses, take them.
// Object 6 is checked for the red pen.
void LoadSharingFile(TMapLayer& Layer) {
  Layer.DefaultPen().SetColor(clRed);
  Layer.DefaultBrush().SetColor(clYellow);
  Layer.DefaultFont().SetName("Serif");
  TMifReader(Layer).ReadText(SharingMif, SharingMid, "sharing.mif");
}

// Sharing is what saves the memory: objects with equal clauses hold one
// block of styles between them.
TEST(OwnedState, ObjectsReadWithEqualClausesShareTheirStyles) {
  TMapLayer Layer;
  LoadSharingFile(Layer);
  ASSERT_EQ(Layer.GetObjectCount(), 8);
  // Objects 0 to 2 have equal symbols and 3 has another. Objects 4 and 5 are regions with equal
  // pen and brush. Objects 6 and 7 use the defaults. For each pair, both the sharing query and the
  // comparison of Styles() must give the expected answer.
  const struct {
    int First, Second;
    bool Shared;
  } Pairs[] = {{0, 1, true},  {0, 2, true}, {0, 3, false}, {4, 5, true},
               {3, 4, false}, {6, 7, true}, {0, 6, false}, {4, 6, false}};
  for (const auto& Pair : Pairs) {
    SCOPED_TRACE(std::to_string(Pair.First) + " and " + std::to_string(Pair.Second));
    const TCustomMapObject& First = *Layer.GetObjects(Pair.First);
    const TCustomMapObject& Second = *Layer.GetObjects(Pair.Second);
    EXPECT_EQ(First.SharesStylesWith(Second), Pair.Shared);
    EXPECT_EQ(First.Styles() == Second.Styles(), Pair.Shared);
  }
  EXPECT_EQ(std::as_const(*Layer.GetObjects(6)).Pen().Color(), clRed) << "the layer's default";
}

// Any change to one object read from a file reaches no other: the objects
// of the changed layer equal those of an untouched twin load but the one
// changed. Object 0 shares with objects 1 and 2, object 4 with 5, object 6
// (the layer's defaults) with 7.
TEST(OwnedState, ChangingOneObjectReadFromAFileLeavesTheOthers) {
  for (const TObjectChange& Case : StyleChanges())
    for (const int Changed : {0, 4, 6}) {
      SCOPED_TRACE(std::string(Case.Change) + " on object " + std::to_string(Changed));
      // Both layers are loaded alike, so comparing object by object with Twin shows exactly what
      // the change reached.
      TMapLayer Twin, Fresh;
      LoadSharingFile(Twin);
      LoadSharingFile(Fresh);
      Case.Apply(*Fresh.GetObjects(Changed));
      for (int Index = 0; Index < Twin.GetObjectCount(); ++Index)
        if (Index == Changed)
          EXPECT_NE(Snapshot(*Fresh.GetObjects(Index)), Snapshot(*Twin.GetObjects(Index)))
              << "the change took";
        else
          EXPECT_EQ(Snapshot(*Fresh.GetObjects(Index)), Snapshot(*Twin.GetObjects(Index)))
              << "object " << Index;
    }
}

// The same changes on objects whose records were filled as a load fills
// them (all values at once) and never read before the change: what the
// changed object's neighbours show afterwards equals what the objects of an
// untouched twin layer show.
TEST(OwnedState, ChangingOneStoredRecordLeavesTheOthers) {
  // Each entry names a variant type and fills only its matching slot: the name string, nothing for
  // Code, and the integer 5 for Pop. The names differ by object, for example "city 1", so the
  // three records are not equal.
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
  // First's size is changed after Second was copied from it, and Source is renamed after First was
  // copied from it. Third is copied from Second before Second's field is hidden. The table below
  // therefore expects Second and Third to keep "Code" and 255, and only Second to be hidden.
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
    // The default "none" from MakeFields must survive every copy, including the copy of a copy.
    EXPECT_EQ((*Case.Fields)[0].DefaultValue(), TVariant("none"));
  }
}

} // namespace
