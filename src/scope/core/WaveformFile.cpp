/*
 * Converts a recording between memory and its byte form, and picks the message for the outcome.
 * Saving builds the complete byte vector first and only then hands it to the atomic writer.
 * Loading reads the file whole, parses the fields into a local settings object, checks fields,
 * length and floats, and only then assigns the store and the caller's settings. WaveformBytes and
 * ReadSettings must name the fields in the same order, because nothing in the bytes marks where
 * one begins.
 */
#include "scope/core/WaveformFile.h"

#include "comm/core/CommTexts.h"
#include "platform/Archive.h"
#include "platform/FileIo.h"
#include "scope/core/ScopeTexts.h"

#include <QDir>
#include <QFileInfo>

#include <bit>
#include <cmath>
#include <cstring>

namespace scope {

namespace {

// An x and a value for each of four channels, 32 bytes. The record loops run over kChannels, so a
// change of the channel count has to change this 8 as well.
constexpr std::size_t kRecordBytes = 8 * sizeof(float);
// Larger than any valid file: the fixed fields, a generous text and
// 1,000,000 records.
constexpr std::size_t kMaxWaveformFileBytes = std::size_t{kStoreCapacity} * kRecordBytes + (std::size_t{1} << 20);

// Shifting the bit pattern out low byte first keeps the layout independent of the host's byte
// order: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void PutFloat(uint8_t* p, float v) {
  const auto u = std::bit_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(u >> (8 * b));
}

// Assembling the value byte by byte also works at an address that is not aligned for a float.
float GetFloat(const uint8_t* p) {
  const uint32_t u = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  return std::bit_cast<float>(u);
}

// The fields before the records; false when the bytes end first.
bool ReadSettings(platform::ArchiveReader& r, int32_t& n, WaveformSettings& s) {
  // The && chain and the ok flag stop at the first failed read, so after a false result s may be
  // partly filled. LoadWaveform therefore passes a scratch object, not the caller's.
  bool ok = r.ReadInt32(n) && r.ReadWord(s.pollPeriodMs) && r.ReadWord(s.triggerSampleTime) &&
            r.ReadByte(s.triggerObject) && r.ReadInt32(s.triggerValue) && r.ReadByte(s.triggerMode);
  for (auto& v : s.everDrawn) ok = ok && r.ReadInt32(v);
  for (auto& v : s.objects) ok = ok && r.ReadDword(v);
  for (auto& v : s.scaleIndex) ok = ok && r.ReadInt32(v);
  for (auto& v : s.start) ok = ok && r.ReadWord(v);
  ok = ok && r.ReadText(s.startText) && r.ReadInt32(s.timeGainIndex);
  for (auto& v : s.zeroY) ok = ok && r.ReadFloat(v);
  return ok && r.ReadInt32(s.captureMode);
}

}  // namespace

std::vector<uint8_t> WaveformBytes(const WaveformSettings& s, const SampleStore& store) {
  platform::ArchiveWriter w;
  // This is the highest index, not the number of entries: n = 999 means 1000 records.
  const int n = store.Count();
  w.WriteInt32(n);
  w.WriteWord(s.pollPeriodMs);
  w.WriteWord(s.triggerSampleTime);
  w.WriteByte(s.triggerObject);
  w.WriteInt32(s.triggerValue);
  w.WriteByte(s.triggerMode);
  for (int32_t v : s.everDrawn) w.WriteInt32(v);
  for (uint32_t v : s.objects) w.WriteDword(v);
  for (int32_t v : s.scaleIndex) w.WriteInt32(v);
  for (uint16_t v : s.start) w.WriteWord(v);
  w.WriteText(s.startText);
  w.WriteInt32(s.timeGainIndex);
  for (float v : s.zeroY) w.WriteFloat(v);
  w.WriteInt32(s.captureMode);

  std::array<std::span<const float>, kChannels> values, xs;
  for (int k = 0; k < kChannels; ++k) {
    values[k] = store.Values(k);
    xs[k] = store.Xs(k);
  }
  std::vector<uint8_t> out = w.bytes();
  const std::size_t head = out.size();
  // The writer has produced the header fields only. The vector grows once by the size of all
  // records, and the loop then fills that space in place; n = 999 adds 1000 * 32 = 32000 bytes.
  out.resize(head + (static_cast<std::size_t>(n) + 1) * kRecordBytes);
  uint8_t* p = out.data() + head;
  // The bound is inclusive because entry 0 is stored too, so an n of 0 still writes one record.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(n); ++i) {
    for (int k = 0; k < kChannels; ++k) {
      PutFloat(p, xs[k][i]);
      PutFloat(p + 4, values[k][i]);
      p += 8;
    }
  }
  return out;
}

SaveStatus SaveWaveformFile(const QString& path, const WaveformSettings& s, const SampleStore& store,
                            QString* error) {
  const QFileInfo info(path);
  // Testing the folder before building the bytes gives a wrong path its own status, apart from the
  // general write failure.
  if (path.isEmpty() || !info.absoluteDir().exists()) {
    if (error) *error = QStringLiteral("no such folder: %1").arg(info.absolutePath());
    return SaveStatus::PathNotFound;
  }
  const std::vector<uint8_t> bytes = WaveformBytes(s, store);
  const bool ok = platform::WriteFileAtomically(
      path, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())), error);
  return ok ? SaveStatus::Ok : SaveStatus::Failed;
}

LoadStatus LoadWaveform(std::span<const uint8_t> bytes, Family f, WaveformSettings& settings, SampleStore& store) {
  if (ObjectCount(f) == 0) return LoadStatus::NoFamily;
  platform::ArchiveReader r(bytes);
  int32_t n = 0;
  WaveformSettings s;
  if (!ReadSettings(r, n, s)) return LoadStatus::Truncated;
  // The limit of the store counts as well as that of the format. The lower bound matters for the
  // size computed below: n = -1 would turn into zero records there.
  if (n < 0 || n > kMaxSampleCount || n > store.MaxCount()) return LoadStatus::CountOutOfRange;
  for (uint32_t o : s.objects)
    if (!IsObjectOf(f, o)) return LoadStatus::ObjectNotInFamily;
  for (int32_t i : s.scaleIndex)
    if (!IsScaleIndex(i)) return LoadStatus::BadScaleIndex;
  if (!IsTimeGainIndex(s.timeGainIndex)) return LoadStatus::BadTimeGain;
  if (s.captureMode != 0 && s.captureMode != 1) return LoadStatus::BadMode;
  if (s.captureMode == 1 && !HasCapture(f)) return LoadStatus::ModeNotOffered;
  for (float z : s.zeroY)
    if (!std::isfinite(z)) return LoadStatus::BadNumber;

  // n is known to be in range here, so the product is sound. The remaining length must match
  // exactly: for n = 0 that is 32 bytes, where 31 is Truncated and 33 is TrailingBytes.
  const std::size_t need = (static_cast<std::size_t>(n) + 1) * kRecordBytes;
  if (r.remaining() < need) return LoadStatus::Truncated;
  if (r.remaining() > need) return LoadStatus::TrailingBytes;
  const uint8_t* records = bytes.data() + r.position();
  // Steps through single floats, so x positions and values get the same test. It has to finish
  // before Assign, which already changes the store.
  for (std::size_t i = 0; i < need; i += 4)
    if (!std::isfinite(GetFloat(records + i))) return LoadStatus::BadNumber;

  // The callback finds a record from its index alone, at i * 32 bytes, and needs no checks of its
  // own. No refusal can follow from here on, which is what keeps a refused load free of side
  // effects.
  store.Assign(n, [records](int i, std::array<float, kChannels>& v, std::array<float, kChannels>& x) {
    const uint8_t* p = records + static_cast<std::size_t>(i) * kRecordBytes;
    for (std::size_t k = 0; k < kChannels; ++k, p += 8) {
      x[k] = GetFloat(p);
      v[k] = GetFloat(p + 4);
    }
  });
  settings = std::move(s);
  return LoadStatus::Ok;
}

LoadStatus LoadWaveformFile(const QString& path, Family f, WaveformSettings& settings, SampleStore& store) {
  QByteArray data;
  switch (platform::ReadWholeFile(path, data, kMaxWaveformFileBytes)) {
    case platform::FileReadStatus::NotFound: return LoadStatus::NoFile;
    case platform::FileReadStatus::Failed: {
      // A file too large for any recording is refused as too long, not as
      // unreadable.
      const QFileInfo info(path);
      // The file tests come before the size test, so a folder or a file without read permission
      // stays Unreadable whatever its size.
      return info.isFile() && info.isReadable() && static_cast<std::size_t>(info.size()) > kMaxWaveformFileBytes
                 ? LoadStatus::TrailingBytes
                 : LoadStatus::Unreadable;
    }
    case platform::FileReadStatus::Ok: break;
  }
  // The span only views the memory of data, which lives until LoadWaveform has returned.
  return LoadWaveform(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                               static_cast<std::size_t>(data.size())),
                      f, settings, store);
}

// Every status but PathNotFound gets the general text, even Ok, so ask for it only after a failed
// save.
msg::Bilingual SaveFailureText(SaveStatus status) {
  if (status == SaveStatus::PathNotFound)
    return ScopeText("示波器文件路径错误！", "The path of the Oscilloscope file is error!", "错误");
  return ScopeText("生成示波器文件失败！", "Generated files failed!", "系统错误");
}

msg::Bilingual SaveSuccessText() { return ScopeText(commtext::kSaveDone.zh, commtext::kSaveDone.en); }

msg::Bilingual LoadFailureText(LoadStatus status) {
  switch (status) {
    case LoadStatus::Ok:
    case LoadStatus::NoFile: return {};
    case LoadStatus::Unreadable: return ScopeText(commtext::kFileUnreadable.zh, commtext::kFileUnreadable.en, "系统错误");
    case LoadStatus::NoFamily:
      return ScopeText("当前工程的驱动器没有示波器，未导入数据！",
                       "The drive of this project has no oscilloscope; nothing was imported!");
    case LoadStatus::Truncated:
    case LoadStatus::TrailingBytes:
      return ScopeText("示波器文件长度与内容不符，未导入数据！",
                       "The length of the oscilloscope file does not match its content; nothing was imported!");
    case LoadStatus::CountOutOfRange:
      return ScopeText("示波器文件的采样点数超出范围（0～999999），未导入数据！",
                       "The sample count of the oscilloscope file is out of range (0~999999); nothing was imported!");
    case LoadStatus::ObjectNotInFamily:
      return ScopeText("示波器文件的通道对象不属于当前驱动器，未导入数据！",
                       "The channel objects of the oscilloscope file do not belong to this drive; nothing was "
                       "imported!");
    case LoadStatus::ModeNotOffered:
      return ScopeText("示波器文件为触发采样数据，当前驱动器不支持，未导入数据！",
                       "The oscilloscope file holds triggered capture data, which this drive does not offer; "
                       "nothing was imported!");
    case LoadStatus::BadScaleIndex:
    case LoadStatus::BadTimeGain:
    case LoadStatus::BadMode:
    case LoadStatus::BadNumber:
      return ScopeText("示波器文件内容无效，未导入数据！",
                       "The content of the oscilloscope file is not valid; nothing was imported!");
  }
  // Reached only by a value outside the enumerators, which yields empty texts as Ok does.
  return {};
}

msg::Bilingual LoadSuccessText() { return ScopeText("数据导入成功！", "Data import successfully!"); }

}  // namespace scope
