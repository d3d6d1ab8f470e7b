// The observer list's own operations and the map's destruction: a link that
// the list no longer holds must not keep the map, or it reaches the map
// after the map is gone.
#include "MapFixture.h"

#include <functional>

namespace {

struct TListCase {
  const char* Name;
  std::function<void(TMapDataLinks& Links, TMapDataLink& Link, TMapDataLink& Other)> TakeOut;
};

TEST(ObserverList, LinkTakenOutByTheListLeavesTheMap) {
  const TListCase Cases[] = {
      {"Delete", [](TMapDataLinks& Links, TMapDataLink&, TMapDataLink&) { Links.Delete(0); }},
      {"Remove",
       [](TMapDataLinks& Links, TMapDataLink& Link, TMapDataLink&) { Links.Remove(&Link); }},
      {"Clear", [](TMapDataLinks& Links, TMapDataLink&, TMapDataLink&) { Links.Clear(); }},
      {"SetMapDataLink", [](TMapDataLinks& Links, TMapDataLink&,
                            TMapDataLink& Other) { Links.SetMapDataLink(0, &Other); }},
  };
  for (const TListCase& Case : Cases) {
    TEventLog Log;
    auto Link = std::make_unique<TRecordingLink>(Log);
    TRecordingLink Other(Log);
    {
      QWidget Window;
      auto* Map = new TLumara(&Window);
      Link->SetMap(Map);
      Case.TakeOut(*Map->DataLinks(), *Link, Other);
      EXPECT_EQ(Link->Map(), nullptr) << Case.Name << ": a link out of the list keeps no map";
      EXPECT_EQ(Map->DataLinks()->IndexOf(Link.get()), -1) << Case.Name;
      Link->SetMap(Map); // joins again, once
      Case.TakeOut(*Map->DataLinks(), *Link, Other);
    }
    EXPECT_EQ(Link->Map(), nullptr) << Case.Name;
    EXPECT_EQ(Other.Map(), nullptr) << Case.Name;
    Link.reset(); // reached into the destroyed map before
  }
}

TEST(ObserverList, LinkListedTwiceStaysUntilItsLastEntryGoes) {
  TEventLog Log;
  TRecordingLink Link(Log);
  QWidget Window;
  auto* Map = new TLumara(&Window);
  Link.SetMap(Map);
  Map->DataLinks()->Add(&Link);
  ASSERT_EQ(Map->DataLinks()->Count(), 2);
  Map->DataLinks()->Delete(0);
  EXPECT_EQ(Link.Map(), Map) << "still listed once";
  Map->Layers()->Add("", "a");
  EXPECT_EQ(Log.Lines.size(), 1u);
  Map->DataLinks()->Delete(0);
  EXPECT_EQ(Link.Map(), nullptr);
}

} // namespace
