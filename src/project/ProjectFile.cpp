/*
 * Turns ProjectValues into the untagged byte sequence of a project file and back, driven by the
 * field table. Both directions take the common part first and then the part chosen by the product
 * line, so that value must be known before the second loop. Since nothing in the file names a
 * field, WriteField and Reader::Field, and likewise WriteGroup and Reader::Group, must agree byte
 * for byte; one wrong width shifts everything after it. Read failures land in a ReadResult with
 * the offset and reason, and reading stops at the first one.
 */
#include "project/ProjectFile.h"

#include "core/DeviceModels.h"

#include <vector>

namespace project {

namespace {

constexpr std::size_t kSlots = kParamSlotCount;
constexpr std::size_t kDoTerminals = 5;
constexpr std::size_t kDiTerminals = 8;
// A PLC project holds at most this many data points. The monitor page adds
// no more than about ten thousand; the bound keeps a damaged count from
// making the reader allocate without end.
constexpr int32_t kMaxPlcItems = 100000;
// Smallest stored data point: eleven empty 8-bit texts of one byte each.
constexpr std::size_t kMinPlcItemBytes = _Struct_PLCARRAY::kFieldCount;
// Order in which a data point's texts are stored: name, current value,
// then the others in index order.
constexpr int kPlcFileOrder[_Struct_PLCARRAY::kFieldCount] = {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Writes the fields made of several values. The layouts here are mirrored in Reader::Group and
// Reader::PlcItems, and a change on one side needs the same change on the other.
void WriteGroup(const FieldDef& f, const ProjectValues& v, platform::ArchiveWriter& ar) {
  switch (f.bind) {
    case Bind::ImagePlanes013: {
      std::vector<uint8_t> bytes(kSlots * 3);
      for (std::size_t k = 0; k < kSlots; ++k) {
        // Bytes 0, 1 and 3 of a slot are stored side by side, so slot 1 fills offsets 3, 4 and 5.
        // Byte 2 is a group of its own.
        bytes[3 * k] = v.image.byte0[k];
        bytes[3 * k + 1] = v.image.byte1[k];
        bytes[3 * k + 2] = v.image.byte3[k];
      }
      ar.WriteBytes(bytes);
      break;
    }
    case Bind::ImagePlane2: ar.WriteBytes(v.image.byte2); break;
    case Bind::ServoDoAssign:
      for (std::size_t k = 0; k < kDoTerminals; ++k) {
        // The 16-byte array keeps function indexes from 0 and logic from 8, while the file stores
        // logic first, then function, terminal by terminal. Five outputs take 10 bytes; entries
        // 5-7 and 13-15 are not stored.
        ar.WriteByte(v.servoDoAssign[8 + k]);
        ar.WriteByte(v.servoDoAssign[k]);
      }
      break;
    case Bind::ServoDiAssign:
      for (std::size_t k = 0; k < kDiTerminals; ++k) {
        ar.WriteByte(v.servoDiAssign[8 + k]);
        ar.WriteByte(v.servoDiAssign[k]);
      }
      break;
    case Bind::SlotCodes:
      for (const QString& code : v.image.codes) ar.WriteText(code);
      break;
    case Bind::PlcItems:
      for (const _Struct_PLCARRAY& item : v.plcItems) {
        for (int i : kPlcFileOrder) ar.WriteText(item[i]);
      }
      break;
    default: break;
  }
}

void WriteField(const FieldDef& f, const ProjectValues& v, platform::ArchiveWriter& ar) {
  switch (f.type) {
    // The cast keeps the low bits: 300 is written as 44.
    case FieldType::Byte: ar.WriteByte(static_cast<uint8_t>(v.Integer(f.id))); break;
    case FieldType::Word: ar.WriteWord(static_cast<uint16_t>(v.Integer(f.id))); break;
    case FieldType::Dword:
      // Writes the current format number, not the version the project was read from, because the
      // fields written are those of the current format.
      ar.WriteDword(f.bind == Bind::Version ? kFormatVersion : v.Integer(f.id));
      break;
    case FieldType::Double: ar.WriteDouble(v.Double(f.id)); break;
    case FieldType::Text: ar.WriteText(v.Text(f.id)); break;
    case FieldType::Group: WriteGroup(f, v, ar); break;
  }
}

// Marks `r` as a damaged file, failing at `at`.
ReadResult& Damaged(ReadResult& r, std::size_t at, const QString& reason) {
  r.status = ReadStatus::Damaged;
  r.position = at;
  r.reason = reason;
  return r;
}

// Reads single fields into the caller's values. A method that returns false has already filled the
// ReadResult through Failed or Refuse, so the caller only has to return it.
class Reader {
 public:
  Reader(platform::ArchiveReader& ar, ProjectValues& v, ReadResult& r) : ar_(ar), v_(v), r_(r) {}

  bool Field(const FieldDef& f) {
    switch (f.type) {
      case FieldType::Byte: {
        uint8_t b = 0;
        if (!ar_.ReadByte(b)) return Failed();
        v_.SetInteger(f.id, b);
        return true;
      }
      case FieldType::Word: {
        uint16_t w = 0;
        if (!ar_.ReadWord(w)) return Failed();
        v_.SetInteger(f.id, w);
        return true;
      }
      case FieldType::Dword: {
        // Taken before the read, so that a refusal points at the start of the count and not behind
        // it.
        const std::size_t at = ar_.position();
        uint32_t d = 0;
        if (!ar_.ReadDword(d)) return Failed();
        // The count may equal the number of slots but not exceed them.
        if (f.bind == Bind::ParamCount && d > kSlots) {
          return Refuse(at, QStringLiteral("parameter count %1 is outside 0..%2").arg(d).arg(kSlots));
        }
        v_.SetInteger(f.id, d);
        return true;
      }
      case FieldType::Double: {
        double x = 0;
        if (!ar_.ReadDouble(x)) return Failed();
        v_.SetDouble(f.id, x);
        return true;
      }
      case FieldType::Text: {
        QString t;
        if (!ar_.ReadText(t)) return Failed();
        v_.SetText(f.id, t);
        return true;
      }
      case FieldType::Group: return Group(f);
    }
    return Failed();
  }

  // P1 and P2: the count, then that many data points.
  bool PlcItems() {
    const std::size_t at = ar_.position();
    int32_t n = 0;
    if (!ar_.ReadInt32(n)) return Failed();
    // A negative count is accepted as no points. This also makes the cast to an unsigned size
    // below valid.
    if (n <= 0) return true;  // no points
    // Checked before anything is allocated. With 1000 bytes left, 1000 / 11 = 90 points could fit
    // at most, so a count of 91 is refused at once.
    if (n > kMaxPlcItems || static_cast<std::size_t>(n) > ar_.remaining() / kMinPlcItemBytes) {
      return Refuse(at, QStringLiteral("%1 PLC data points cannot be read").arg(n));
    }
    v_.plcItems.clear();
    for (int32_t k = 0; k < n; ++k) {
      _Struct_PLCARRAY item;
      for (int i : kPlcFileOrder) {
        if (!ar_.ReadText(item[i])) return Failed();
      }
      v_.plcItems.push_back(std::move(item));
    }
    return true;
  }

 private:
  // Fills v_ in place, so a failure halfway through the slot codes leaves the earlier ones already
  // replaced.
  bool Group(const FieldDef& f) {
    switch (f.bind) {
      case Bind::ImagePlanes013: {
        std::vector<uint8_t> bytes;
        if (!ar_.ReadBytes(kSlots * 3, bytes)) return Failed();
        for (std::size_t k = 0; k < kSlots; ++k) {
          v_.image.byte0[k] = bytes[3 * k];
          v_.image.byte1[k] = bytes[3 * k + 1];
          v_.image.byte3[k] = bytes[3 * k + 2];
        }
        return true;
      }
      // Failed() runs only when the read gave false, and its own false then becomes the result.
      case Bind::ImagePlane2: return ar_.ReadBytes(v_.image.byte2.data(), kSlots) || Failed();
      case Bind::ServoDoAssign:
      case Bind::ServoDiAssign: {
        const bool outputs = f.bind == Bind::ServoDoAssign;
        const std::size_t terminals = outputs ? kDoTerminals : kDiTerminals;
        std::array<uint8_t, 16>& assign = outputs ? v_.servoDoAssign : v_.servoDiAssign;
        // Sized for the larger case, the 8 inputs with 16 bytes; the outputs use the first 10.
        uint8_t pairs[2 * kDiTerminals] = {};
        if (!ar_.ReadBytes(pairs, 2 * terminals)) return Failed();
        for (std::size_t k = 0; k < terminals; ++k) {
          assign[8 + k] = pairs[2 * k];  // the logic (0/1 selection)
          assign[k] = pairs[2 * k + 1];  // the function index
        }
        return true;
      }
      case Bind::SlotCodes:
        for (QString& code : v_.image.codes) {
          if (!ar_.ReadText(code)) return Failed();
        }
        return true;
      // A group without a layout here is reported as a failure, since skipping it would misplace
      // the fields that follow.
      default: return Failed();
    }
  }

  // For reads the archive itself could not do: offset and reason come from its error, with a
  // general text when it gives none.
  bool Failed() {
    const platform::ArchiveError e = ar_.error();
    Damaged(r_, e.position, e.reason.isEmpty() ? QStringLiteral("unreadable field") : e.reason);
    return false;
  }

  // For bytes that were read but hold an unacceptable value; the archive has no error then, so the
  // caller supplies offset and reason.
  bool Refuse(std::size_t at, const QString& reason) {
    Damaged(r_, at, reason);
    return false;
  }

  platform::ArchiveReader& ar_;
  ProjectValues& v_;
  ReadResult& r_;
};

}  // namespace

// 190528 splits into year 19, month 5, day 28. The month is checked before it indexes kDays.
bool IsVersionDate(uint32_t version) {
  const uint32_t year = version / 10000;
  const uint32_t month = version / 100 % 100;
  const uint32_t day = version % 100;
  if (year > 99 || month < 1 || month > 12 || day < 1) return false;
  static constexpr uint32_t kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 200229 passes because 20 % 4 is 0, and 190229 fails. 30 February falls through to the table
  // and exceeds its 29.
  if (month == 2 && day == 29) return year % 4 == 0;
  return day <= kDays[month - 1];
}

void WriteProject(const ProjectValues& v, platform::ArchiveWriter& ar) {
  for (const FieldDef& f : BranchFields(Branch::Common)) WriteField(f, v, ar);
  // Only the chosen part is written; values belonging to the other product lines do not reach the
  // file.
  for (const FieldDef& f : BranchFields(BranchOfProductLine(v.productLine))) WriteField(f, v, ar);
}

ReadResult ReadProject(platform::ArchiveReader& ar, ProjectValues& v) {
  ReadResult r;
  Reader read(ar, v, r);

  uint32_t version = 0;
  if (!ar.ReadDword(version)) return Damaged(r, ar.error().position, ar.error().reason);
  r.version = version;
  // Tested before the date check, so 161000 is reported as too old although it is no date, while
  // 161399 is damaged because of month 13.
  if (version < kOldestVersion) {
    r.status = ReadStatus::TooOld;
    return r;
  }
  if (!IsVersionDate(version)) return Damaged(r, 0, QStringLiteral("version %1 is not a date").arg(version));

  for (const FieldDef& f : BranchFields(Branch::Common)) {
    // Its four bytes are already consumed; reading the field again would shift the rest of the
    // file.
    if (f.bind == Bind::Version) continue;  // read above
    const std::size_t at = ar.position();
    if (!read.Field(f)) return r;
    // The model code comes before the product line.
    if (f.bind == Bind::ProductLine && !devmodel::ProjectCanHoldModel(v.productLine, v.modelCode)) {
      return Damaged(r, at, QStringLiteral("product line %1 has no model %2").arg(v.productLine).arg(v.modelCode));
    }
  }
  // Must come before the second loop: values in the file then overwrite the fresh ones, and fields
  // newer than the file keep them.
  ApplyFreshKeepValues(v);

  const Branch branch = BranchOfProductLine(v.productLine);
  for (const FieldDef& f : BranchFields(branch)) {
    // Stopping is right because InFileOrder guarantees that versions never decrease within a part.
    // A 170919 file ends before the first field introduced with 171017.
    if (f.since > version) break;  // this field and the later ones are newer than the file
    if (f.bind == Bind::PlcCount) {
      if (!read.PlcItems()) return r;
      continue;
    }
    if (f.bind == Bind::PlcItems) continue;  // read with the count
    if (!read.Field(f)) return r;
  }
  // The status starts as Damaged and becomes Ok only here, after the last field of the file's
  // format. Bytes left over are not looked at.
  r.status = ReadStatus::Ok;
  return r;
}

}  // namespace project
