#pragma once
// The MIF/MID reader behind TMapLayer::LoadFromFile: a MIF file gives the
// layer its columns and, object by object, geometry and styles; the MID file
// beside it gives each object one record of attribute values.
//
// Statements are recognised by the first word of a line (the run of ASCII
// letters after leading blanks, letter case ignored), never by a keyword
// inside a longer word or a text. Every object statement consumes one MID
// record, also the kinds that make no map object (LINE, ARC, ELLIPSE, RECT,
// ROUNDRECT, TEXT, MULTIPOINT, COLLECTION, NONE), so each object keeps its
// own record. Only REGION, PLINE and POINT become objects (TRegion,
// TPolyline, TSymbol); of the styles, PEN, BRUSH and SYMBOL are applied.
//
// Counts written in the file never drive the work: a count larger than what
// follows ends at the end of the input, and no list is reserved beyond what
// the rest of the input could hold.
//
// A strict load raises the first problem it meets. A load that keeps going
// leaves the object with the problem out (its record is consumed all the
// same), notes the problem, and reads on from the next object statement; an
// object that the end of the file cuts short is a problem there too.

#include "Graphics.h"
#include "MapLayer.h"
#include "MapObject.h"
#include "MidRecordReader.h"
#include "MifLineReader.h"
#include "StringParserU.h"
#include "SyntaxParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A MIF colour (red * 65536 + green * 256 + blue) as a platform colour (red in
// the lowest byte). Each component saturates at 255; division truncates
// toward zero and the remainder keeps the sign of the dividend, each
// component then reduced to its lowest 8 bits.
[[nodiscard]] TColor MIFColorToColor(int Value);

// The statement words of MIF lines.
enum TMifWord : std::uint8_t;

// Reads one MIF/MID pair into a layer. A reader is used for one load.
class TMifReader {
public:
  explicit TMifReader(TMapLayer& Layer, TLoadMode Mode = lmStrict);
  ~TMifReader();
  TMifReader(const TMifReader&) = delete;
  TMifReader& operator=(const TMifReader&) = delete;

  // Reads the MIF file FileName and the MID file beside it (FindMidFile).
  // Raises EInOutError when a file cannot be opened or read.
  void ReadFile(const std::string& FileName);
  // Reads MIF text and, when given, MID text; Name stands for the MIF input in
  // messages (the MID input is named after it with the extension .mid).
  void ReadText(std::string_view Mif, std::optional<std::string_view> Mid, std::string_view Name);

  // The MID file of a MIF file: the name with the extension .mid, then .MID,
  // then any letter case of it (of the extension first, then of the whole
  // name) in the MIF file's directory. Empty when there is none.
  [[nodiscard]] static std::string FindMidFile(const std::string& MifFileName);

  // What the load left out, in lmKeepGoing mode.
  [[nodiscard]] const TLoadReport& Report() const { return FReport; }

private:
  void Run(TMifLineReader& Mif, TMifLineReader* Mid);
  void Scan();
  // Reads the statement in Line; leaves in Line the line to examine next
  // (false when the input ended).
  bool ReadStatement(std::string_view& Line);
  bool ReadObject(TMifWord Word, std::string_view Rest, std::string_view& Line);
  // After a problem: notes it, leaves the object being read out and finds
  // the next object statement: the line in hand when it is one and lies
  // past the statement that failed, else the next one.
  bool Recover(std::int64_t FailedLine, std::string_view& Line);
  // Raise TError with the place; a load that keeps going notes the problem.
  template <class TError>
  [[noreturn]] void Fail(const TMifLineReader& Reader, const std::string& What) const;
  template <class TError>
  [[noreturn]] void FailAt(const std::string& FileName, std::int64_t Line,
                           const std::string& What) const;
  // An object cut short by the end of the input: a problem only for a load
  // that keeps going (a strict load keeps what it read, as it always has).
  void EndedEarly(const std::string& What);
  void ReadDelimiter(std::string_view Rest);
  void ReadCharset(std::string_view Rest);
  void ReadColumns(std::string_view Rest);
  void ReadRegion(TCustomMapObject& Object, std::string_view Rest);
  void ReadPolyline(TCustomMapObject& Object, std::string_view Rest);
  void ReadPoint(TCustomMapObject& Object, std::string_view Line);
  // Applies the clause lines that follow an object; the line that ends them
  // is left in Line (false when the input ended).
  bool ReadClauses(TCustomMapObject& Object, std::string_view& Line);
  // Applies one clause to Styles (the shape of a symbol to Object itself);
  // false when the clause sets no style.
  bool ApplyClause(TCustomMapObject& Object, TStyles& Styles, TObjectAttribute Attribute,
                   std::string_view Line);
  void ApplyPen(TPen& Pen) const;
  void ApplyBrush(TBrush& Brush, int Values) const;
  void ApplySymbol(TCustomMapObject& Object, TFont& Font, int Values);
  // Reads the next record of the MID input into Object's fields (or, for
  // null, passes it over).
  void ReadRecord(TCustomMapObject* Object);
  // The count given after a statement word, or on the next line when the
  // statement has none.
  std::int64_t StatementCount(std::string_view Rest, const char* Statement, const char* What);
  // Reads the point count of a ring or section: false at the end of the input.
  bool ReadPartCount(std::int64_t& Count, const char* What);
  // Reads Count points into Part, a new part of Parts: false when the input
  // ended first.
  bool ReadPoints(TPart& Part, TParts& Parts, std::int64_t Count, const char* What);
  // The Y of a point whose line, XLine, held X alone.
  Extended ReadLoneY(std::string_view XLine);
  // Splits a clause or POINT line (Rest, after its word) into FClauseValues.
  void SplitValues(std::string_view Rest);
  [[nodiscard]] int IntegerItem(int Index, const char* Clause) const;
  [[nodiscard]] Extended NumberItem(int Index, const char* Clause) const;
  void ReportProgress();

  TMapLayer& FLayer;
  TMapHost* FMap;                              // not owned: the layer's map; may be null
  TMifLineReader* FMif = nullptr;              // not owned: the input of the load in progress
  TMifLineReader* FMid = nullptr;              // not owned: may be null (no MID input)
  TSyntaxParser FClauses;                      // clause and POINT lines that are not plain
  std::vector<std::string_view> FClauseValues; // the values of the last one split
  std::optional<TMidRecordReader> FRecords;    // over FMid
  TLoadMode FMode;
  TLoadReport FReport;
  mutable std::optional<TLoadProblem> FFailure; // the problem being raised
  TCustomMapObject* FObject = nullptr;          // not owned: the object being read
  int FNested = 0;                              // sections of a COLLECTION still to come
  unsigned FNestedSeen = 0;                     // the kinds of those already seen (bits)
  bool FMidEnded = false;
  std::vector<TFieldValue> FValues; // the record being stored, reused from one to the next
  TFont FNamedFont;                 // named as the last SYMBOL clause named its font
  TStylePool FStylePool;            // the styles objects of this file share
};
