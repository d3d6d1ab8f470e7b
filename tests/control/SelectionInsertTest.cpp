// Inserting into the selection with clearing first: the handlers told of
// the clearing run before the object goes in, and must not free it.
#include "Errors.h"
#include "MapFixture.h"

namespace {

class SelectionInsertTest : public TMapTest {};

TEST_F(SelectionInsertTest, HandlersOfTheClearingCannotFreeTheObjectInserted) {
  TMapLayer& Layer = *Map->Layers()->Add("", "a");
  TSymbol& Selected = AddSymbol(Layer, 0, 0);
  TSymbol& Inserted = AddSymbol(Layer, 10, 10);
  Map->Selection()->Add(&Selected, false);
  bool Refused = false;
  Map->SetOnDelSelection([&](TLumara*, TCustomMapObject*) {
    for (int Index = 0; Index < Layer.GetObjectCount(); ++Index)
      if (Layer.GetObjects(Index) == &Inserted) try {
          Layer.DeleteObject(Index);
        } catch (const EInvalidOperation&) {
          Refused = true;
        }
  });
  Map->Selection()->Insert(&Inserted, 0, true);
  EXPECT_TRUE(Refused) << "the object being inserted is in use";
  ASSERT_EQ(Map->Selection()->Count(), 1);
  EXPECT_EQ(Map->Selection()->GetItem(0), &Inserted);
  EXPECT_EQ(Layer.GetObjectCount(), 2);
}

} // namespace
