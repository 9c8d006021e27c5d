/*
 * Loads a drive's parameter table and turns each record's default text into the bytes of the value
 * image. The selection picks a getter, the database returns inverter or servo rows, and FillImage
 * converts them into a captured copy of the image that is then committed whole. The image mutex is
 * held from before the capture until after the commit. Records that cannot be converted are
 * collected and logged without stopping the load, while a failing getter ends it before the image
 * is touched.
 */
#include "params/core/ParamTableLoad.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/ParameterGetter.h"
#include "params/core/InverterCodec.h"
#include "params/core/ServoCodec.h"
#include "nobra/DbInterface.h"
#include "platform/MessageService.h"

#include <QDebug>

namespace paramimage {

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes decimal digits of other
// scripts.
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The match is exact, with no trimming or case folding; a text that differs at all goes on to the
// decimals and number checks.
bool IsInverterNoValueText(const QString& d) {
  return d == QStringLiteral("根据机型") || d == QLatin1String("Subject to inverter model") ||
         d == QLatin1String("subject to model");
}

// Meant for failed conversions only: Value and NoValue would also come out as BadText, so callers
// handle those two first.
ImageIssue::Kind IssueKind(DefaultStatus s) {
  switch (s) {
    case DefaultStatus::BadDecimals: return ImageIssue::BadDecimals;
    case DefaultStatus::OutOfRange: return ImageIssue::OutOfRange;
    default: return ImageIssue::BadText;
  }
}

// Since FillImage works on a captured copy, the byte 2 values of the former image carry over into
// the committed one.
void ClearForInverter(ParamImage& img) {
  img.byte0.fill(0);
  img.byte1.fill(0);
  img.byte3.fill(0);
  for (QString& c : img.codes) c.clear();
}

void ClearForServo(ParamImage& img) {
  img.byte0.fill(0);
  img.byte1.fill(0);
  img.byte2.fill(0);
  img.byte3.fill(0);
  for (QString& c : img.codes) c.clear();
}

}  // namespace

// The no-value texts are tested before the decimals, so such a record is accepted even when its
// decimals text is unusable. As an example of a number, "-1.5" with decimals "1" scales to -15 and
// gives the word 0xFFF1.
InverterDefault ConvertInverterDefault(const QString& def, const QString& decimals) {
  if (IsInverterNoValueText(def)) return {DefaultStatus::NoValue, 0};
  if (decimals.size() != 1 || decimals[0] < u'0' || decimals[0] > u'3') return {DefaultStatus::BadDecimals, 0};
  const int n = decimals[0].unicode() - '0';
  // Decimals "0" needs an integer part; digits after a point are dropped.
  if (n == 0) {
    const QString t = def.trimmed();
    const qsizetype first = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    // The size test protects the index when the text is empty or only a sign. "-.5" is refused
    // here, while "12.7" passes and becomes 12.
    if (t.size() <= first || !IsDigit(t[first])) return {DefaultStatus::BadText, 0};
  }
  // Table defaults take the digits after the point up to the decimals, cut.
  const params::inverter::ParsedWord p = params::inverter::ParseText(def, n, /*truncate=*/true);
  switch (p.status) {
    case params::inverter::ParseStatus::Ok: return {DefaultStatus::Value, p.word};
    case params::inverter::ParseStatus::OutOfRange: return {DefaultStatus::OutOfRange, 0};
    default: return {DefaultStatus::BadText, 0};
  }
}

ServoDefault ConvertServoDefault(const QString& def, const QString& minimum, int size, uint16_t modelCode) {
  const params::servo::Parsed p = params::servo::Parse(def, params::servo::TypeOf(QString(), minimum, size, 0, modelCode));
  switch (p.status) {
    case params::servo::ParseStatus::Ok: return {DefaultStatus::Value, p.value};
    // The marker is returned as the value, so FillImage can store it through the same path as a
    // converted number.
    case params::servo::ParseStatus::NoValue: return {DefaultStatus::NoValue, kServoNoValue};
    case params::servo::ParseStatus::OutOfRange: return {DefaultStatus::OutOfRange, 0};
    case params::servo::ParseStatus::Malformed: break;
  }
  return {DefaultStatus::BadText, 0};
}

std::vector<ImageIssue> FillImage(const std::vector<IPARA>& table, ParamImage& img) {
  std::vector<ImageIssue> issues;
  ClearForInverter(img);
  // Counts every record of the table, including those skipped below for their slot.
  img.count = static_cast<int>(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const IPARA& r = table[i];
    // Must come before any array access, since the slot is used directly as an index.
    if (r.slot < 0 || r.slot >= kParamSlotCount) {
      issues.push_back({static_cast<int>(i), r.slot, r.code, ImageIssue::SlotOutOfRange});
      continue;
    }
    const int s = r.slot;
    img.codes[s] = r.code;
    const InverterDefault d = ConvertInverterDefault(r.def, r.decimals);
    switch (d.status) {
      case DefaultStatus::NoValue:
        // Byte 3 tells no value apart from a real 0xFFFF word: a default of "65535" or "-1" also
        // fills bytes 1 and 0 with 0xFF but leaves byte 3 at 0.
        img.byte3[s] = 0xFF;
        img.byte1[s] = 0xFF;
        img.byte0[s] = 0xFF;
        break;
      case DefaultStatus::Value:
        img.byte3[s] = 0;
        // The word is split high byte first: 1234 is 0x04D2, so byte 1 gets 0x04 and byte 0 gets
        // 0xD2.
        img.byte1[s] = static_cast<uint8_t>(d.word >> 8);
        img.byte0[s] = static_cast<uint8_t>(d.word);
        break;
      default:
        // The zeros are written although the image was cleared, because an earlier record of the
        // same slot may have left a value.
        img.byte3[s] = 0;
        img.byte1[s] = 0;
        img.byte0[s] = 0;
        issues.push_back({static_cast<int>(i), s, r.code, IssueKind(d.status)});
        break;
    }
  }
  return issues;
}

std::vector<ImageIssue> FillImage(const std::vector<SPARA>& table, uint16_t modelCode, ParamImage& img) {
  std::vector<ImageIssue> issues;
  ClearForServo(img);
  img.count = static_cast<int>(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const SPARA& r = table[i];
    if (r.slot < 0 || r.slot >= kParamSlotCount) {
      issues.push_back({static_cast<int>(i), r.slot, r.code, ImageIssue::SlotOutOfRange});
      continue;
    }
    img.codes[r.slot] = r.code;
    const ServoDefault d = ConvertServoDefault(r.def, r.minimum, r.size, modelCode);
    if (d.status == DefaultStatus::Value || d.status == DefaultStatus::NoValue) {
      img.SetValue(r.slot, d.value);
    } else {
      img.SetValue(r.slot, 0);
      issues.push_back({static_cast<int>(i), r.slot, r.code, IssueKind(d.status)});
    }
  }
  return issues;
}

TableSelection CurrentSelection() {
  return TableSelection{g_ProductLine.load(), g_DeviceModelCode.load(), g_DriveSoftwareVersion.load(),
                        g_DriveSoftwareSubVersion.load(), g_LanguageType.load()};
}

namespace {

void ReportTableFailure(CDbInterface& db, uint8_t language) {
  qWarning().noquote() << commtext::kCodeTableUnread.zh << db.LastError();
  msg::Bilingual b;
  b.zh = commtext::kCodeTableUnread.Zh();
  b.en = commtext::kCodeTableUnread.En();
  b.zhFlags = msg::kIconError;
  msg::Say(language, b);
}

void LogIssues(const QString& getter, const std::vector<ImageIssue>& issues) {
  // Indexed by ImageIssue::Kind, so the order must follow that enum.
  static const char* names[] = {"slot outside 0..2047", "decimals not 0..3", "default is not a number",
                                "default out of range"};
  for (const ImageIssue& i : issues) {
    qWarning().noquote() << QStringLiteral("%1 record %2 (%3, slot %4): %5")
                                .arg(getter)
                                .arg(i.index)
                                .arg(i.code)
                                .arg(i.slot)
                                .arg(QLatin1String(names[i.kind]));
  }
}

}  // namespace

LoadResult LoadParameterTable(CDbInterface& db, const TableSelection& sel) {
  const std::optional<ParameterGetter> getter = SelectParameterGetter(
      sel.productLine, sel.modelCode, sel.version, sel.subVersion, sel.language);
  std::lock_guard lock(ParamImageMutex());
  if (!getter) {
    // No table for this drive (PLC models, codes outside the rule): an empty
    // table of the product line's kind.
    ParamImage img = CaptureParamImage();
    // The product line decides the clearing here because there is no getter whose record kind
    // could: inverters keep byte 2, any other line loses all four bytes.
    if (sel.productLine == devmodel::kLineInverter) {
      ClearForInverter(img);
    } else {
      ClearForServo(img);
    }
    img.count = 0;
    CommitParamImage(img);
    return {LoadStatus::NoTable, {}, 0, {}};
  }

  LoadResult result{LoadStatus::Loaded, getter->name, 0, {}};
  if (getter->kind == nobra::RecordKind::Ipara) {
    std::vector<IPARA> rows;
    // A failure returns before the image is captured, which is what leaves image, codes and count
    // unchanged.
    if (!db.GetParameterTable(getter->name, rows)) {
      db.FreeMemory(rows, kFreeIpara);
      ReportTableFailure(db, sel.language);
      return {LoadStatus::GetterFailed, getter->name, 0, {}};
    }
    ParamImage img = CaptureParamImage();
    result.issues = FillImage(rows, img);
    result.records = img.count;
    CommitParamImage(img);
  } else {
    std::vector<SPARA> rows;
    if (!db.GetParameterTable(getter->name, rows)) {
      db.FreeMemory(rows, kFreeSpara);
      ReportTableFailure(db, sel.language);
      return {LoadStatus::GetterFailed, getter->name, 0, {}};
    }
    ParamImage img = CaptureParamImage();
    // The servo conversion needs the model code because the value's type depends on it.
    result.issues = FillImage(rows, sel.modelCode, img);
    result.records = img.count;
    CommitParamImage(img);
  }
  LogIssues(getter->name, result.issues);
  return result;
}

LoadResult LoadParameterTable(CDbInterface& db) { return LoadParameterTable(db, CurrentSelection()); }

}  // namespace paramimage
