#pragma once
// The behaviour of the copy-stick page (CUDCFormView, run mode) and of the
// backup-and-restore dialog (CUDCopyDlg, command 32985), free of widgets.
//
// Both hold one stick image and the list rows that show it; upload (backup)
// reads the image through the cloud server's backup transfer and rebuilds
// the rows, download (restore) turns the rows back into the image and
// sends it, import and export keep rows and header words in .par and sheet
// files. They differ where the dialog works on the project's drive through
// the DTU and the page on the stick's own port:
//
//  - the page holds the serial link's mutex around its transfers (1500 ms
//    wait), opens the stick's port and probes it (activation), imposes the
//    stick's port settings while it is open and gives the project's back at
//    close (a save meanwhile stores the project's own), follows the model
//    of the image's drive type within the project's product line, and
//    writes lower-case inverter groups;
//  - the dialog touches neither port nor settings, refuses data of another
//    drive type, reads its parameter table once, shows signed servo values
//    signed and writes upper-case inverter groups.
//
// The transfer dialog itself (the user starts the transfer there) is behind
// ITransferRunner; the view runs the program's transfer dialog, modeless:
// upload and download start it and go on when it closed (the page keeps
// the stick's port meanwhile).

#include "params/stick/model/StickFiles.h"
#include "params/stick/model/StickLink.h"
#include "params/stick/model/StickRows.h"

#include "nobra/Records.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDbInterface;

namespace platform {
class Profile;
}

namespace stick {

struct TransferRequest {
  int type = 4;      // the long-transfer type: 4 backup, 3 restore
  QString caption;   // the transfer dialog's caption
  StickImage image;  // restore: what is sent
};

struct TransferResult {
  bool ran = false;  // a transfer was started and ended (false: the dialog was closed before)
  int result = -1;   // its result code; 0 succeeded
  StickImage image;  // backup: the image read (ten header words, pairs)
  uint16_t dataModel = 0;
  bool ok() const { return ran && result == 0; }
};

class ITransferRunner {
 public:
  using Done = std::function<void(const TransferResult&)>;
  virtual ~ITransferRunner() = default;
  // Shows the transfer dialog for the request and returns; `done` runs on
  // the calling thread with the result once the dialog closed: before
  // Start returns or later. A runner whose owner went may never call it.
  virtual void Start(const TransferRequest& request, Done done) = 0;
};

// A file chooser's set-up.
struct FileChoice {
  QString caption;
  QString folder;        // the remembered folder
  QString proposedName;  // export: the name without extension
  QString filter;        // "text|pattern|text|pattern||"
  QString extension;     // what an export without extension gets
};

class StickModel {
 public:
  enum class Kind { Page, Dialog };
  struct Services {
    CDbInterface* db = nullptr;            // parameter tables; none: plain integers
    ITransferRunner* transfers = nullptr;  // required for upload and download
    IStickPort* port = nullptr;            // the page's port; the dialog's disable command
    platform::Profile* profile = nullptr;  // the folder memory; nullptr: the user's profile
    std::chrono::milliseconds linkWait{1500};
  };

  StickModel(Kind kind, Services services);
  ~StickModel();  // closes when still open
  StickModel(const StickModel&) = delete;
  StickModel& operator=(const StickModel&) = delete;

  Kind kind() const { return kind_; }

  // Set-up: the "UDC" texts, 100 numbered empty rows, the parameter table;
  // the page also takes the stick's port settings (9600, none, 8, 2, RTU,
  // station 1). False when the table could not be read (after its message);
  // the model works on with plain integers then.
  bool Open();
  // The page gives the project its settings back and disables an active
  // stick. Called once; later calls do nothing.
  void Close();

  // The "UDC" texts (30 rows, empty where the table has none).
  const QStringList& texts() const { return texts_; }
  QString Title() const;
  QStringList Headings() const;  // rows 7-9
  bool tableFailed() const { return tableFailed_; }

  const std::vector<StickRow>& rows() const { return rows_; }
  // An edit of a row's code or value text (the list's in-place edit).
  void SetRowText(int row, int column, const QString& text);
  const StickImage& image() const { return image_; }
  bool stickActive() const { return active_; }

  // The servo record of a code (the list's two- and four-parameter edits
  // and read-only check); nullopt without one.
  std::optional<SPARA> ServoRecord(const QString& code) const;
  bool servoTableLoaded() const { return !spara_.empty(); }

  // Commands; each shows its messages.
  void Activate();      // the page's 1598
  // Upload and Download start their transfer and return; `done` runs once
  // the command ended: at once when it ended before a transfer (after its
  // messages), else when the transfer dialog closed, the page holding the
  // stick's port until then. It runs with true when the rows were rebuilt
  // (upload) or the transfer succeeded (download). Nothing of the model is
  // touched, and `done` does not run, once the model closed or went. While
  // a transfer is under way another one is refused (false at once).
  using Done = std::function<void(bool)>;
  void Upload(Done done = {});
  void Download(Done done = {});
  bool transferring() const { return transfer_ != 0; }
  void DisableStick();  // the dialog's 1592/1599
  // The page's deactivation (1599, and at close when active): the port
  // opened, then up to three disable commands; no message of its own. 0
  // when the stick was disabled.
  int Deactivate();

  // Files. Import and Export take the path the chooser returned (empty:
  // cancelled) and remember its folder.
  FileChoice ImportChoice() const;
  FileChoice ExportChoice() const;
  bool Import(const QString& path);  // true when the rows were replaced
  bool Export(const QString& path);  // true when a file was written

 private:
  bool LoadTables();
  TextRules Rules() const;
  void FollowModel(uint16_t model);
  bool TakeLink(LinkHold& hold);
  // Starts the transfer, `hold` kept until it ended; `take` reads the
  // result into the model.
  void StartTransfer(const TransferRequest& request, std::unique_ptr<LinkHold> hold,
                     std::function<bool(const TransferResult&)> take, Done done);
  bool TakeUpload(const TransferResult& result);
  QString RememberedFolder() const;
  void RememberFolder(const QString& path) const;
  uint8_t Language() const;
  std::vector<FileRow> FileRows() const;

  Kind kind_;
  Services s_;
  bool open_ = false;
  QStringList texts_;
  std::vector<StickRow> rows_;
  StickImage image_;
  std::vector<IPARA> ipara_;
  std::vector<SPARA> spara_;
  params::stick::ValueTable values_;  // the table indexed by code, made at each load
  bool tableFailed_ = false;
  bool active_ = false;
  QString transferCaption_;
  struct Settings {
    uint8_t station = 1, parity = 0, dataBits = 8, stopBits = 1, protocol = 1;
    uint32_t baud = 9600;
  };
  std::optional<Settings> saved_;
  // The transfer under way (0: none) and the port held for it.
  uint64_t transfer_ = 0;
  uint64_t lastTransfer_ = 0;
  std::unique_ptr<LinkHold> hold_;
  // Gone with the model: a completion that comes later touches nothing.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace stick
