#pragma once
// Helpers of the project tests: the file layout written out as rows of
// field types (independent of the table the code reads and writes by), a
// byte builder that assembles project files by hand, and the value pattern
// the golden files and the live store are filled with.

#include "project/ProjectFields.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace projecttest {

using Bytes = std::vector<uint8_t>;

// One field of the layout: its position key, its kind (B byte, W word,
// D dword, F double, T text, G repeated group), the version from which
// files hold it and, for a group, its shape text.
struct LayoutField {
  std::string key;
  char kind = 'B';
  uint32_t since = 161025;
  std::string group;
};

// The fields of one part: 'C' common, 'S' servo, 'V' inverter, 'P' PLC.
const std::vector<LayoutField>& Layout(char part);

// Little-endian bytes, texts in the wide form (FF FE FF, length, UTF-16LE)
// or the narrow form (length, 8-bit bytes).
class Builder {
 public:
  Builder& U8(uint32_t v);
  Builder& U16(uint32_t v);
  Builder& U32(uint32_t v);
  Builder& F64(double v);
  Builder& Text(const QString& s);
  Builder& Narrow(const std::string& bytes);
  Builder& Raw(const Bytes& b);
  const Bytes& bytes() const { return b_; }

 private:
  Bytes b_;
};

// What a golden file holds.
struct Golden {
  uint32_t version = 190528;
  uint16_t modelCode = 0;
  uint8_t productLine = 0;
  int plcItems = 2;           // PLC part: number of data points
  bool gatedAsDefault = false;  // fields newer than `version` written with
                                // the values a load of an older file gives
  std::map<std::string, double> numbers = {};  // numbers written instead of the
                                               // pattern, by key ("V54")
};

// Position number of a key ("S57" -> 57) and its part letter.
int Number(const std::string& key);

// The pattern value of a field of the given kind.
uint32_t PatternInt(const std::string& key, char kind);
double PatternDouble(const std::string& key);
QString PatternText(const std::string& key);
// Value image, terminal bytes, slot codes and PLC points of the pattern.
uint8_t PatternPlane(int plane, int slot);
QString PatternSlotCode(int slot);
QString PatternPlcField(int item, int field);
uint8_t PatternTerminalLogic(bool outputs, int k);
uint8_t PatternTerminalFunction(bool outputs, int k);

// The value a field holds after a file without it was loaded (numbers).
double GatedNumber(const std::string& key, const Golden& g);

// A project file of the part of `g.productLine`, assembled field by field
// from Layout(): every field up to `g.version`, then nothing (or, with
// gatedAsDefault, the later fields with their loaded-default values).
Bytes BuildGolden(const Golden& g);

// Fills the live store with the pattern (through the store's own API) for
// the common part and the part of `g.productLine`.
void SetLiveFromPattern(const Golden& g);

// Checks the live store against the pattern: fields up to `g.version` hold
// the pattern, later ones their loaded defaults. Returns the keys that
// differ (empty when all match).
std::vector<std::string> LiveMismatches(const Golden& g);

// Reproducible pseudo-random bytes (SplitMix64); compiled with the
// libraries' optimisation, so that tests can make millions of bytes.
class RandomBytes {
 public:
  explicit RandomBytes(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // `out` := `size` random bytes.
  void Fill(Bytes& out, std::size_t size);
  // A size below 64 KiB spread evenly over the orders of magnitude (as
  // many below 16 bytes as from 32 to 64 KiB).
  std::size_t Size();

 private:
  uint64_t state_;
};

// Writes bytes to a file; reads a whole file.
bool WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

// Puts the whole process-wide project back to a known start: defaults,
// model 0, no project open, not modified, empty path.
void ResetEverything();

}  // namespace projecttest
