#pragma once
// The transfers of the long-transfer dialog, free of widgets: downloading a
// cam table (type 1), a compiled built-in PLC program (2) or a factory
// configuration (5) into a servo drive as block writes, and restoring (3)
// or backing up (4) a parameter image through the cloud server.
//
// A job works on a copy of what the dialog's caller filled in (the input),
// reports progress through a view interface, and returns what the dialog
// shows and keeps (the output): it never touches the dialog. It runs on
// the dialog's worker thread and reads its stop request between data
// blocks. Every data file is read and checked whole before anything
// is sent.
//
// Downloads: a start command (0x0001 to 0x04AF), data in blocks of at most
// ten registers (20 bytes, high byte first) to consecutive register blocks,
// closing registers; all through WriteRegisterBlock in mode 9.

#include "comm/CloudTunnel.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "comm/transfer/DriveConstants.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace comm {

// Result codes of the transfers besides those of the register operations.
inline constexpr int kTransferStopped = 1;  // a stop request, or a data file refused with its message
inline constexpr int kTransferPathEmpty = 18;
inline constexpr int kTransferFileUnreadable = 19;

inline constexpr uint16_t kStartCommandRegister = 0x04AF;
inline constexpr uint16_t kCamDataRegister = 0x04B0;
inline constexpr uint16_t kCamEndRegister = 0x03F7;
inline constexpr uint16_t kPlcProgramRegister = 0x0BB8;
inline constexpr uint16_t kPlcLoadedRegister = 0x0496;
inline constexpr uint16_t kPlcWordCountRegister = 0x0495;
inline constexpr uint16_t kFactoryValueRegister = 0x157D;
inline constexpr uint16_t kRunStateRegister = 0x0064;

struct TransferInput {
  int type = 1;  // the long-transfer type; any value other than 2-5 is a cam table
  // Type 1: point k is values[2k] (master), values[2k+1] (slave); byteCount
  // = 8 x points (at most 3600).
  std::array<int32_t, 900> camValues{};
  int byteCount = 0;
  // Types 2 and 5.
  QString plcImagePath;    // CORVANProject::m_strPlcImagePath
  QString valueImagePath;  // CORVANProject::m_strFactoryValueImagePath
  bool includePlc = false, includeValues = false, includeCam = false;
  QString camFilePath;     // g_SavedPageTexts[20]
  // Type 3: the image to restore (byteCount = 4 x entries).
  std::vector<uint16_t> header, addresses, values;
};

struct TransferOutput {
  bool ran = false;  // false: stopped before anything was sent; the dialog's result stays
  int result = 0;
  // Type 4 after a backup that parsed and matched the project: the image.
  bool imageRead = false;
  std::vector<uint16_t> header, addresses, values;
  uint16_t dataModel = 0;
};

// What a job shows while it runs. Called on the job's thread.
class ITransferView {
 public:
  virtual ~ITransferView() = default;
  virtual void SetProgress(int percent) = 0;
  virtual void SetPaused() = 0;  // the progress bar in its paused state
  virtual void SetAnimationTexts(const QString& t1, const QString& t2, const QString& t3) = 0;
  virtual void SetAnimationRunning(bool running) = 0;
};

// Reads the drive's run state (0x0064) as ReadRegistersPlain does: 0 the
// drive is stopped, 17 its low byte is 1 (running), other values the
// read's failure (after its message).
int CheckDriveStopped(RegisterOps& ops);
int CheckDriveStopped();

// The type guard alone (a block write of mode 4 that sends nothing): 0 when
// the connected drive matches the project; otherwise the result, after the
// guard's message and the transfer error box.
int ProbeLink(RegisterOps& ops);
int ProbeLink();

// A stop request shared by the one who asks (the dialog, on the UI thread)
// and the job that reads it on its worker. Copies share the request.
class TransferStop {
 public:
  TransferStop() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  void Request() const { flag_->store(true); }
  bool Requested() const { return flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

class TransferJob {
 public:
  // Uses `link` for the downloads and `tunnel` for backup and restore.
  TransferJob(TransferInput input, ITransferView& view, IRegisterLink& link, CloudTunnel& tunnel,
              DriveConstants constants = DriveConstants());

  // Replaces the real sleeps (800 ms after a download, 500 ms in the
  // factory values); tests record them.
  void SetPause(std::function<void(int ms)> pause) { pause_ = std::move(pause); }

  // The stop request the job reads (its own one unless given); a request
  // made before Run keeps the job from starting.
  void SetStop(TransferStop stop) { stop_ = std::move(stop); }
  const TransferStop& stop() const { return stop_; }
  void RequestStop() const { stop_.Request(); }

  // The worker's procedure: the routine of the type, unless a stop was
  // requested before it began.
  TransferOutput Run();

  int DownloadCamTable();
  int DownloadPlcProgram();
  int DownloadFactoryConfig();
  int RestoreFromCloud();
  int BackupFromCloud();

  const TransferOutput& output() const { return out_; }

 private:
  struct Image;
  int LoadImage(const QString& path, std::size_t maxWords, Image& image);
  int SendBlocks(const std::vector<uint8_t>& bytes, uint16_t start, int total, int k, bool progress);
  int WriteWords(uint16_t start, const std::vector<uint16_t>& words);
  int WriteCam(const std::vector<int32_t>& values, bool progress);
  int PlcStage(const Image& image);
  void Percent(int percent);
  void Pause(int ms);
  bool StopRequested() const;

  TransferInput in_;
  ITransferView& view_;
  RegisterOps ops_;
  CloudTunnel& tunnel_;
  DriveConstants constants_;
  std::function<void(int)> pause_;
  TransferStop stop_;
  TransferOutput out_;
};

}  // namespace comm
