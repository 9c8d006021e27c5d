/*
 * Carries out one transfer per job: block writes to the drive over the register link, or a
 * parameter image exchanged with the cloud through the tunnel. Run picks the routine by type and
 * keeps its result. The cam and program stages check the drive, then write a start command, the
 * data in blocks and closing registers; the factory values follow an unlock word and a marker word
 * instead. The first non-zero result ends a transfer, and registers written before that are not
 * put back, so the order of the writes matters.
 */
#include "comm/transfer/LongTransfer.h"

#include "core/AppGlobals.h"
#include "core/SharedTables.h"
#include "comm/CloudBackup.h"
#include "comm/CommMessages.h"
#include "comm/ResultCodes.h"
#include "comm/transfer/DataFiles.h"
#include "comm/transfer/ParamImageText.h"
#include "comm/transfer/TransferMessages.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace comm {

namespace {

constexpr std::size_t kBlockBytes = 20;  // ten registers a write
constexpr int kSuccessPauseMs = 800;
constexpr int kUnlockPauseMs = 500;

void Say(const msg::Bilingual& b) { msg::Say(g_LanguageType.load(), b); }

msg::Bilingual CamTableBad() { return commtext::B("下载数据异常！", "Download data exception!"); }

}  // namespace

// Contents of a checked image file. digits is twice the number of bytes; the progress total and
// the PLC word count are derived from it.
struct TransferJob::Image {
  std::vector<uint8_t> bytes;
  std::size_t digits = 0;
};

int CheckDriveStopped(RegisterOps& ops) {
  const OpResult r = ops.ReadRegistersPlain(0x00, 0x64, 1);
  if (!r.ok()) return r.code;
  return r.LowByte(0) == 1 ? rc::kDriveRunning : rc::kOk;
}

int CheckDriveStopped() {
  RegisterOps ops(ActiveRegisterLink());
  return CheckDriveStopped(ops);
}

int ProbeLink(RegisterOps& ops) {
  static constexpr uint8_t kZeros[5] = {0, 0, 0, 0, 0};
  const int r = ops.WriteRegisterBlock(std::span<const uint8_t>(kZeros, 5), 0x000A, 4);
  if (r != 0) ShowTransferError(r);
  return r;
}

int ProbeLink() {
  RegisterOps ops(ActiveRegisterLink());
  return ProbeLink(ops);
}

TransferJob::TransferJob(TransferInput input, ITransferView& view, IRegisterLink& link, CloudTunnel& tunnel,
                         DriveConstants constants)
    : in_(std::move(input)), view_(view), ops_(link), tunnel_(tunnel), constants_(constants) {}

void TransferJob::Percent(int percent) { view_.SetProgress(std::clamp(percent, 0, 100)); }

void TransferJob::Pause(int ms) {
  if (pause_) pause_(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool TransferJob::StopRequested() const { return stop_.Requested(); }

TransferOutput TransferJob::Run() {
  out_ = TransferOutput();
  if (StopRequested()) {
    view_.SetPaused();
    out_.result = kTransferStopped;
    return out_;
  }
  out_.ran = true;
  int r = 0;
  switch (in_.type) {
    case 2: r = DownloadPlcProgram(); break;
    case 3: r = RestoreFromCloud(); break;
    case 4: r = BackupFromCloud(); break;
    case 5: r = DownloadFactoryConfig(); break;
    default: r = DownloadCamTable(); break;
  }
  out_.result = r;
  // Routines that succeed without filling the bar themselves, such as the cloud transfers and an
  // empty cam table, reach 100 here.
  if (r == 0) Percent(100);
  return out_;
}

int TransferJob::WriteWords(uint16_t start, const std::vector<uint16_t>& words) {
  std::vector<uint8_t> bytes;
  bytes.reserve(words.size() * 2);
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    bytes.push_back(static_cast<uint8_t>(w & 0xFF));
  }
  const int r = ops_.WriteRegisterBlock(bytes, start, 9);
  if (r != 0) ShowTransferError(r);
  return r;
}

int TransferJob::SendBlocks(const std::vector<uint8_t>& bytes, uint16_t start, int total, int k, bool progress) {
  for (std::size_t off = 0; off < bytes.size(); off += kBlockBytes) {
    // The request is looked at only between blocks, so it does not interrupt a write under way.
    // Blocks already written stay in the drive, and the caller's closing registers are not sent.
    if (StopRequested()) {
      view_.SetPaused();
      return kTransferStopped;
    }
    const std::size_t n = std::min(kBlockBytes, bytes.size() - off);
    // off counts bytes and a register holds two, so the block at byte offset 20 goes to start +
    // 10.
    const int r = ops_.WriteRegisterBlock(std::span<const uint8_t>(bytes.data() + off, n),
                                          static_cast<int>(start + off / 2), 9);
    if (r != 0) {
      ShowTransferError(r);
      return r;
    }
    // k is the part of total used up by the steps before the data. With 40 bytes, total 100 and k
    // 40, the two blocks show 60 and 80.
    if (progress && total > 0) Percent(static_cast<int>((off + n + static_cast<std::size_t>(k)) * 100 / total));
  }
  return 0;
}

// Steps 1-5 of a cam table: drive check, start command, the values (each
// as its low word, then its high word), the end block.
int TransferJob::WriteCam(const std::vector<int32_t>& values, bool progress) {
  // Each value takes four bytes. The extra 60 in total give the other steps a share of the bar: 20
  // for the drive check, 20 for the start command, and 20 that stay open while the end block is
  // written.
  const int n = static_cast<int>(values.size() * 4);
  const int total = n + 60;
  const int stopped = CheckDriveStopped(ops_);
  if (stopped != 0) {
    ShowTransferError(stopped);
    return stopped;
  }
  if (progress) Percent(2000 / total);
  if (int r = WriteWords(kStartCommandRegister, {0x0001}); r != 0) return r;
  if (progress) Percent(4000 / total);
  // Without points the start command has been sent, but no data and no end block follow.
  if (n <= 0) return 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(values.size() * 4);
  // Each word goes high byte first, but the low word leads: 70000 is 0x00011170 and becomes 11 70
  // 00 01.
  for (int32_t v : values) {
    const auto u = static_cast<uint32_t>(v);
    bytes.push_back(static_cast<uint8_t>(u >> 8));
    bytes.push_back(static_cast<uint8_t>(u));
    bytes.push_back(static_cast<uint8_t>(u >> 24));
    bytes.push_back(static_cast<uint8_t>(u >> 16));
  }
  if (int r = SendBlocks(bytes, kCamDataRegister, total, 40, progress); r != 0) return r;
  // Three consecutive registers: the number of points (eight bytes each), 0 and 1. They come after
  // the data, so a stopped or failed transfer does not write them.
  return WriteWords(kCamEndRegister, {static_cast<uint16_t>(n / 8), 0x0000, 0x0001});
}

int TransferJob::DownloadCamTable() {
  const int n = std::max(in_.byteCount, 0);
  // Refuses a count beyond the array or one that splits a point before anything is sent, which
  // also keeps the iterator range below inside camValues. A negative count has become 0.
  if (n > static_cast<int>(in_.camValues.size() * 4) || n % 8 != 0) {
    Say(CamTableBad());
    return kTransferStopped;
  }
  const std::vector<int32_t> values(in_.camValues.begin(), in_.camValues.begin() + n / 4);
  if (int r = WriteCam(values, true); r != 0) return r;
  if (n == 0) return 0;
  Percent(100);
  Pause(kSuccessPauseMs);
  Say(transfertext::DownloadSucceeded());
  return 0;
}

// Tells the user itself why a file was refused, so callers only pass the code on. An unnamed or
// unreadable file has its own code; one refused for its content or size gives kTransferStopped.
int TransferJob::LoadImage(const QString& path, std::size_t maxWords, Image& image) {
  const HexImage img = ReadHexImageFile(path, maxWords);
  switch (img.status) {
    case HexFileStatus::Ok:
      image.bytes = img.bytes;
      image.digits = img.digits;
      return 0;
    case HexFileStatus::PathEmpty: ShowTransferError(kTransferPathEmpty); return kTransferPathEmpty;
    case HexFileStatus::Unreadable: ShowTransferError(kTransferFileUnreadable); return kTransferFileUnreadable;
    default: Say(transfertext::ImageFileRefused(img.status)); return kTransferStopped;
  }
}

// Steps 3-8 of a PLC program: drive check, start command, the image from
// 0x0BB8, 0x0496 := 1 and the word count to 0x0495.
int TransferJob::PlcStage(const Image& image) {
  const int stopped = CheckDriveStopped(ops_);
  if (stopped != 0) {
    ShowTransferError(stopped);
    return stopped;
  }
  const int total = static_cast<int>(image.digits / 2) + 60;
  Percent(2000 / total);
  if (int r = WriteWords(kStartCommandRegister, {0x0001}); r != 0) return r;
  Percent(4000 / total);
  if (int r = SendBlocks(image.bytes, kPlcProgramRegister, total, 40, true); r != 0) return r;
  if (int r = WriteWords(kPlcLoadedRegister, {0x0001}); r != 0) return r;
  // Four digits make a word, so 8000 digits give 2000. The program area allows no more than that,
  // so the remainder by 65536 changes nothing here.
  return WriteWords(kPlcWordCountRegister, {static_cast<uint16_t>((image.digits % 65536) / 4)});
}

int TransferJob::DownloadPlcProgram() {
  Image image;
  if (int r = LoadImage(in_.plcImagePath, kPlcProgramWords, image); r != 0) return r;
  if (int r = PlcStage(image); r != 0) return r;
  Percent(100);
  Pause(kSuccessPauseMs);
  Say(transfertext::DownloadSucceeded());
  return 0;
}

int TransferJob::DownloadFactoryConfig() {
  // Every file of the chosen stages first: nothing is sent unless all of
  // them are good.
  Image program, values;
  CamData cam;
  if (in_.includePlc) {
    if (int r = LoadImage(in_.plcImagePath, kPlcProgramWords, program); r != 0) return r;
  }
  if (in_.includeValues) {
    if (int r = LoadImage(in_.valueImagePath, kFactoryValueWords, values); r != 0) return r;
  }
  if (in_.includeCam) {
    cam = ReadCamDataFile(in_.camFilePath);
    switch (cam.status) {
      case CamFileStatus::Ok: break;
      case CamFileStatus::Unreadable: Say(transfertext::CamFileReadFailed()); return kTransferStopped;
      case CamFileStatus::Overflow: Say(transfertext::CamFileOverflow()); return kTransferStopped;
      case CamFileStatus::BadLine: Say(transfertext::CamFileBadLine(cam.badLine)); return kTransferStopped;
    }
  }
  // The stages run in this fixed order, and a failure in one skips those after it without undoing
  // those before it.
  if (in_.includePlc) {
    if (int r = PlcStage(program); r != 0) return r;
  }
  if (in_.includeValues) {
    // The extra 40 stand for the unlock and marker steps, 20 each.
    const int total = static_cast<int>(values.digits / 2) + 40;
    if (int r = WriteWords(kFactoryUnlockRegister, {constants_.factoryUnlockWord}); r != 0) return r;
    Percent(2000 / total);
    Pause(kUnlockPauseMs);
    if (int r = WriteWords(kFactoryMarkerRegister, {constants_.factoryMarkerWord}); r != 0) return r;
    Percent(4000 / total);
    if (int r = SendBlocks(values.bytes, kFactoryValueRegister, total, 20, true); r != 0) return r;
  }
  if (in_.includeCam) {
    // WriteCam runs without progress here, so the bar stays at 50 until the stage is done.
    Percent(20);
    Percent(50);
    if (int r = WriteCam(cam.values, false); r != 0) return r;
  }
  Percent(100);
  Pause(kSuccessPauseMs);
  Say(transfertext::DownloadSucceeded());
  return 0;
}

int TransferJob::RestoreFromCloud() {
  // Formatting comes first, so an image that cannot be turned into text is refused before the
  // animation starts or the restore is tried.
  const auto text = FormatParamImageText(in_.header, in_.addresses, in_.values, in_.byteCount);
  if (!text) {
    Say(transfertext::BackupDataBad());
    return kTransferStopped;
  }
  const auto a = transfertext::RestoreAnimation(g_LanguageType.load());
  view_.SetAnimationTexts(a.t1, a.t2, a.t3);
  view_.SetAnimationRunning(true);
  const int r = CloudBackup(tunnel_).Restore(*text);
  view_.SetAnimationRunning(false);
  if (r == 0) Say(transfertext::RestoreSucceeded());
  return r;
}

int TransferJob::BackupFromCloud() {
  const auto a = transfertext::BackupAnimation(g_LanguageType.load());
  view_.SetAnimationTexts(a.t1, a.t2, a.t3);
  view_.SetAnimationRunning(true);
  const CloudBackup::BackupResult backup = CloudBackup(tunnel_).Backup();
  // Switched off before the result is looked at, so the animation also ends when the backup
  // failed.
  view_.SetAnimationRunning(false);
  if (backup.code != 0) return backup.code;
  const ParsedImageText parsed = ParseParamImageText(backup.text);
  if (!parsed.ok()) {
    Say(transfertext::BackupDataBad());
    return kTransferStopped;
  }
  const uint16_t model = BackupModelCode(parsed.image.header[1]);
  if (model != g_DeviceModelCode.load()) {
    Say(transfertext::DataModelMismatch(ModelDisplayName(model)));
    return kTransferStopped;
  }
  // Filled only after parsing and the model check, so a refused backup leaves imageRead false and
  // the lists empty.
  out_.imageRead = true;
  out_.header.assign(parsed.image.header.begin(), parsed.image.header.end());
  out_.addresses = parsed.image.addresses;
  out_.values = parsed.image.values;
  out_.dataModel = model;
  Say(transfertext::BackupSucceeded());
  return 0;
}

}  // namespace comm
