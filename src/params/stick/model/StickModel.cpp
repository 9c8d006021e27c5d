/*
 * Drives the copy-stick page and the backup dialog over one set of rows and one stick image. An
 * upload or import fills the rows, edits change them, and a download turns them back into address
 * and value pairs before sending. The drive model and product line live in program globals, and
 * the value table is rebuilt whenever the model is followed to another one. For the page, Open
 * swaps the port settings in those globals and Close puts them back, so the two calls belong
 * together. Transfers end in a callback that checks whether the model is still there and still
 * waiting.
 */
#include "params/stick/model/StickModel.h"

#include "comm/core/CommTexts.h"
#include "comm/transfer/TransferMessages.h"
#include "controls/core/TypedListHooks.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/ParameterGetter.h"
#include "core/RuntimeFlags.h"
#include "core/SharedTables.h"
#include "core/SystemSettings.h"
#include "nobra/DbInterface.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "project/CORVANProject.h"
#include "project/ProjectNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <memory>

namespace stick {

namespace ps = params::stick;

namespace {

constexpr int kTextRows = 30;
constexpr int kListRows = 100;

void Say(const QString& zh, const QString& en) { msg::Say(g_LanguageType.load(), zh, en); }

void SayBusy() {
  Say(QStringLiteral("正在进行其它通讯任务， 不允许下载！"),
      QStringLiteral("Download not allowed, another communication in progress!"));
}

void SayReinsert() {
  Say(QStringLiteral(
          "请断开与设备的连接，重新插拔拷贝U盘，然后打开软件的'通信设置'窗口，在'COM口'栏选择拷贝U盘对应COM号"
          "后点击‘OK’，然后再打开此窗口进行尝试！"),
      QStringLiteral("Please disconnect device and reinsert Copy Stick alone, and then open 'Communication Setting' "
                     "window, in the 'COM port' column select a copy of the Copy Stick, then click 'OK'. Now the "
                     "Copy Stick is actived, and you can open the Copy Stick window to try again!"));
}

void SayTableFailed() {
  msg::Bilingual b;
  b.zh = commtext::kCodeTableUnread.Zh();
  b.en = commtext::kCodeTableUnread.En();
  b.zhFlags = msg::kIconError;
  msg::Say(g_LanguageType.load(), b);
}

// Model codes whose display name prefixes an exported file's name.
bool NamedInFileNames(uint16_t model, bool dialog) {
  // A model outside these lists exports without a name prefix. Model 2 has one only in the dialog.
  if (model == 0 || model == 1 || model == 200 || (model >= 100 && model <= 107)) return true;
  return dialog && model == 2;
}

}  // namespace

StickModel::StickModel(Kind kind, Services services) : kind_(kind), s_(services) {}

StickModel::~StickModel() { Close(); }

uint8_t StickModel::Language() const { return g_LanguageType.load(); }

bool StickModel::Open() {
  open_ = true;
  texts_ = langtext::PageTexts(QStringLiteral("UDC"), kTextRows);
  rows_ = EmptyRows(kListRows);
  // The result is only returned at the end, so a failed table does not stop the page from saving
  // and replacing the port settings below.
  const bool tables = LoadTables();
  if (kind_ == Kind::Page) {
    Settings s;
    s.station = g_StationAddress.load();
    s.baud = g_BaudRate.load();
    s.parity = g_ParityIndex.load();
    s.dataBits = g_DataBits.load();
    s.stopBits = g_StopBits.load();
    s.protocol = g_ProtocolMode.load();
    // The settings must be saved before the globals are overwritten below. saved_ also tells Close
    // that there is something to give back, and the hook captures its own copy, so it does not
    // depend on saved_.
    saved_ = s;
    // A save while the page is open stores the project's own settings.
    project::SetSaveAdjust([s](project::ProjectValues& v) {
      using project::FieldId;
      v.SetInteger(FieldId::C7, s.station);
      v.SetInteger(FieldId::C8, s.baud);
      v.SetInteger(FieldId::C9, s.parity);
      v.SetInteger(FieldId::C10, s.protocol);
      v.SetInteger(FieldId::C11, s.dataBits);
      v.SetInteger(FieldId::C12, s.stopBits);
    });
    g_StationAddress = 1;
    g_ProtocolMode = 1;
    g_BaudRate = 9600;
    g_ParityIndex = 0;
    g_DataBits = 8;
    g_StopBits = 2;
  }
  return tables;
}

void StickModel::Close() {
  // A transfer under way is given up: its end touches nothing, and the
  // stick's port is let go before the close-time disable uses it.
  transfer_ = 0;
  // Releasing joins the worker, so the mutex is free once this returns. Because transfer_ is
  // already 0, a completion that arrives later fails its id check and returns.
  if (hold_) hold_->Release();
  hold_.reset();
  // The destructor calls Close as well, so after an explicit Close the second pass stops here.
  if (!open_) return;
  open_ = false;
  if (kind_ != Kind::Page || !saved_) return;
  const Settings s = *saved_;
  saved_.reset();
  project::SetSaveAdjust(nullptr);
  g_StationAddress = s.station;
  g_BaudRate = s.baud;
  g_ParityIndex = s.parity;
  g_DataBits = s.dataBits;
  g_StopBits = s.stopBits;
  g_ProtocolMode = s.protocol;
  if (active_) Deactivate();
}

QString StickModel::Title() const {
  // In English the page has a title only in a nonzero run mode and an empty one otherwise. The
  // other cases use text row 0, which is an empty string when no texts were loaded.
  if (kind_ == Kind::Page && Language() == 1)
    return g_RunMode.load() != 0 ? QStringLiteral("Copy stick operations") : QString();
  return texts_.value(0);
}

QStringList StickModel::Headings() const { return texts_.mid(7, 3); }

// ---- parameter tables ----------------------------------------------------------

bool StickModel::LoadTables() {
  ipara_.clear();
  spara_.clear();
  tableFailed_ = false;
  // Starts as success: with no getter or no database nothing is read, both tables stay empty and
  // no message appears. Only a read that was tried and failed reports an error.
  int ok = 1;
  if (const std::optional<ParameterGetter> getter = SelectParameterGetter(); getter && s_.db) {
    if (getter->kind == nobra::RecordKind::Ipara) {
      ok = s_.db->GetParameterTable(getter->name, ipara_);
      if (!ok) s_.db->FreeMemory(ipara_, kFreeIpara);
    } else {
      ok = s_.db->GetParameterTable(getter->name, spara_);
      if (!ok) s_.db->FreeMemory(spara_, kFreeSpara);
    }
  }
  const uint16_t model = g_DeviceModelCode.load();
  // The value table follows the product line, not the kind of record just read. The table of the
  // other kind was cleared above and stays empty.
  if (g_ProductLine.load() != devmodel::kLineInverter) {
    values_ = ps::ValueTable::Servo(spara_, model, kind_ == Kind::Dialog);
  } else {
    // Without a table every value is a plain integer, the model-200 lists
    // included.
    values_ = ps::ValueTable::Inverter(ipara_, ipara_.empty() ? 0 : model);
  }
  if (ok) return true;
  tableFailed_ = true;
  const auto& hooks = ListCtrlEx::SharedHooks();
  // The failure is reported twice: to the status hook, when one is installed, and as a message to
  // the user.
  if (hooks.databaseStatus)
    hooks.databaseStatus(langtext::Pick(Language(), commtext::kCodeTableUnread.Zh(),
                                        commtext::kCodeTableUnread.En()));
  SayTableFailed();
  return false;
}

TextRules StickModel::Rules() const {
  // The rules are a snapshot of the globals and of values_. Take them after FollowModel, otherwise
  // the rows are converted with the previous model's table.
  TextRules r;
  r.servo = g_ProductLine.load() != devmodel::kLineInverter;
  r.modelCode = g_DeviceModelCode.load();
  r.language = Language();
  r.upperCaseGroup = kind_ == Kind::Dialog;
  r.table = values_;
  return r;
}

std::optional<SPARA> StickModel::ServoRecord(const QString& code) const {
  // Returns a copy of the first match, so the caller's record stays valid when a later load clears
  // the table.
  for (const SPARA& r : spara_)
    if (r.code == code) return r;
  return std::nullopt;
}

void StickModel::FollowModel(uint16_t model) {
  // The globals must be set before LoadTables, which reads the model and the product line from
  // them. Models below 100 count as servo and the rest as inverter, so 2 selects servo and 103
  // inverter. Without a default version the stored software version stays as it was.
  g_DeviceModelCode = model;
  g_PrevDeviceModelCode = model;
  g_ProductLine = model < 100 ? devmodel::kLineServo : devmodel::kLineInverter;
  if (const auto v = ps::DefaultVersion(model)) g_DriveSoftwareVersion = *v;
  LoadTables();
}

void StickModel::SetRowText(int row, int column, const QString& text) {
  // Rows outside the list are ignored, and so are columns other than 1 (code) and 2 (value).
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  StickRow& r = rows_[static_cast<std::size_t>(row)];
  // Only a code that really changes drops what the row kept. Writing the same code again, or
  // editing the value, leaves it in place.
  if (column == 1 && r.code != text) {
    r.code = text;
    r.kept.reset();
  } else if (column == 2) {
    r.value = text;
  }
}

// ---- the stick's port ----------------------------------------------------------

// Takes the link for a transfer: the mutex within the wait, the port
// opened, the stick probed when it is not active yet. False after the
// messages of what failed.
bool StickModel::TakeLink(LinkHold& hold) {
  if (!s_.port) {
    SayReinsert();
    return false;
  }
  IStickPort* port = s_.port;
  const bool probe = !active_;
  // The setup runs on the hold's worker, so it reports the probe through a shared atomic, and
  // active_ is written only on the owner's thread. The setup returns the first nonzero result,
  // which Take turns into SetupFailed.
  auto probed = std::make_shared<std::atomic<bool>>(false);
  const LinkHold::Outcome o = hold.Take(port->Mutex(), s_.linkWait, [port, probe, probed] {
    if (const int r = port->OpenAndReport(); r != 0) return r;
    if (!probe) return 0;
    const int r = port->Probe();
    probed->store(r == 0);
    return r;
  });
  switch (o) {
    case LinkHold::Outcome::Busy: SayBusy(); return false;
    case LinkHold::Outcome::SetupFailed: SayReinsert(); return false;
    case LinkHold::Outcome::Held: break;
  }
  if (probe && probed->load()) active_ = true;
  return true;
}

void StickModel::Activate() {
  LinkHold hold;
  const bool wasActive = active_;
  active_ = false;  // the button always probes
  if (!TakeLink(hold)) {
    // A failed attempt puts the earlier state back, so a stick that was active before still counts
    // as active.
    active_ = wasActive;
    return;
  }
  // The port is let go before the message, so it is not held while the user reads it.
  hold.Release();
  Say(QStringLiteral("拷贝U盘激活成功！"), QStringLiteral("Activate clone module successfully!"));
}

int StickModel::Deactivate() {
  if (!s_.port || s_.port->OpenAndReport() != 0) return 1;
  // Stops at the first command that goes out. After three failures active_ keeps its value and the
  // caller gets 1, the same result as for a missing port or one that does not open.
  for (int i = 0; i < 3; ++i) {
    if (s_.port->Disable() == 0) {
      active_ = false;
      return 0;
    }
  }
  return 1;
}

void StickModel::DisableStick() {
  if (!s_.port || s_.port->OpenAndReport() != 0) {
    SayReinsert();
    return;
  }
  // Makes the same three attempts as Deactivate, but tells the user how they ended and leaves
  // active_ alone.
  for (int i = 0; i < 3; ++i) {
    if (s_.port->Disable() == 0) {
      Say(QStringLiteral("拷贝U盘关闭命令已发送！"), QStringLiteral("Copy stick disable command sent!"));
      return;
    }
  }
  Say(QStringLiteral("拷贝U盘关闭命令发送失败！"), QStringLiteral("Copy stick disable command sending failed!"));
  SayReinsert();
}

// ---- upload and download -------------------------------------------------------

void StickModel::StartTransfer(const TransferRequest& request, std::unique_ptr<LinkHold> hold,
                               std::function<bool(const TransferResult&)> take, Done done) {
  // The id, transfer_ and hold_ are set before Start, because a runner may call back before Start
  // returns. Ids only count up, so the completion of an abandoned transfer cannot match a later
  // one: if transfer 3 was given up and 4 is running, the callback of 3 sees 4 and returns.
  const uint64_t id = ++lastTransfer_;
  transfer_ = id;
  hold_ = std::move(hold);
  // The weak pointer is tested before transfer_ is read, because once the model is destroyed its
  // members must not be touched.
  const std::weak_ptr<int> life = life_;
  s_.transfers->Start(request,
                      [this, life, id, take = std::move(take), done = std::move(done)](const TransferResult& result) {
                        // The model went, closed or gave the transfer up meanwhile.
                        if (life.expired() || transfer_ != id) return;
                        // The transfer is marked as ended and the port let go before take and done
                        // run, so done may start another transfer at once.
                        transfer_ = 0;
                        if (hold_) hold_->Release();
                        hold_.reset();
                        const bool ok = take(result);
                        if (done) done(ok);
                      });
}

void StickModel::Upload(Done done) {
  const auto refused = [&done] {
    if (done) done(false);
  };
  if (!s_.transfers || transferring()) return refused();
  const bool page = kind_ == Kind::Page;
  auto hold = std::make_unique<LinkHold>();
  // Only the page takes the link. The dialog passes on a hold that was never taken, and releasing
  // that later does no harm.
  if (page && !TakeLink(*hold)) return refused();
  const uint8_t lang = Language();
  if (lang <= 1) {
    transferCaption_ = page ? langtext::Pick(lang, QStringLiteral("参数上载"), QStringLiteral("Parameter Upload"))
                            : langtext::Pick(lang, QStringLiteral("参数备份"), QStringLiteral("Parameter Backup"));
  }
  TransferRequest req;
  req.type = 4;
  req.caption = transferCaption_;
  StartTransfer(
      req, std::move(hold), [this](const TransferResult& r) { return TakeUpload(r); }, std::move(done));
}

bool StickModel::TakeUpload(const TransferResult& result) {
  // An unusable result is refused before anything changes, so the old rows and image survive a
  // failed upload.
  if (!result.ok() || result.image.header.size() != kHeaderWords ||
      result.image.addresses.size() != result.image.values.size())
    return false;
  // The page follows the image's model within the project's product line
  // (the backup transfer itself refuses data of another model).
  const uint16_t model = result.dataModel;
  if (kind_ == Kind::Page && model != g_DeviceModelCode.load() &&
      devmodel::ProductLineOf(model) == devmodel::ProductLineOf(g_DeviceModelCode.load()))
    FollowModel(model);
  StickImage image = result.image;
  // The rules come after FollowModel so that the rows are built with the new model's table. For a
  // servo the gaps are dropped from this copy first, so the rows and the stored image are made
  // from the same pairs.
  const TextRules rules = Rules();
  if (rules.servo) DropServoGaps(image.addresses, image.values);
  rows_ = RowsOfImage(image.addresses, image.values, rules);
  // The byte count in the result is not taken over; the previous one stays until Download works it
  // out from the rows.
  image.byteCount = image_.byteCount;
  image_ = std::move(image);
  return true;
}

void StickModel::Download(Done done) {
  const auto refused = [&done] {
    if (done) done(false);
  };
  if (!s_.transfers || transferring()) return refused();
  const bool page = kind_ == Kind::Page;
  const uint8_t lang = Language();
  // Only the first row decides whether the list is empty. With no code there, the download is
  // refused even if later rows are filled.
  const QString first = rows_.empty() ? QString() : rows_.front().code;
  if (first.isEmpty()) {
    Say(QStringLiteral("数据为空,请上载或导入数据！"), QStringLiteral("Empty data, upload or import data!"));
    return refused();
  }
  // The restore writes ten header words; word 1 names the drive type.
  if (image_.header.size() != kHeaderWords) {
    Say(QStringLiteral("数据不完整,请重新上载或导入数据！"),
        QStringLiteral("Incomplete data, upload or import data again!"));
    return refused();
  }
  const uint16_t model = ModelOfDriveType(image_.header[1]);
  const uint16_t projectModel = g_DeviceModelCode.load();
  if (model != projectModel) {
    // The page follows a model of the project's product line; data of the
    // other line (and in the dialog any other model) is refused.
    if (!page || devmodel::ProductLineOf(model) != devmodel::ProductLineOf(projectModel)) {
      msg::Say(lang, comm::transfertext::DataModelMismatch(ModelDisplayName(model)));
      return refused();
    }
    FollowModel(model);
  }
  // Read again because FollowModel may just have changed it.
  const uint16_t m = g_DeviceModelCode.load();
  const bool startsWithF = first.startsWith(u'F') || first.startsWith(u'f');
  // Models 103 and 104 accept either form. Models up to 2 need a first code without a leading F,
  // the others one with it: a code starting with F passes for model 100 and is refused for model
  // 1.
  const bool fits = m == 103 || m == 104 || (m <= 2 ? !startsWithF : startsWithF);
  if (!fits) {
    Say(QStringLiteral("当前数据与工程类型不匹配，请检查！"),
        QStringLiteral("Current data does not match the project type, please check!"));
    return refused();
  }
  auto hold = std::make_unique<LinkHold>();
  if (page && !TakeLink(*hold)) return refused();
  // The conversion follows TakeLink, which serves events while it waits, so edits made in that
  // time are included. The pairs have to be complete before image_ is changed; a bad row leaves
  // the image as it was.
  const RowsToPairs pairs = PairsOfRows(rows_, Rules());
  if (!pairs.ok()) {
    // Lets the port go before the message; for the dialog's untaken hold this does nothing.
    hold->Release();
    if (pairs.status == RowsToPairs::Status::BadValue) {
      Say(pairs.code + QStringLiteral("设定值超限,请检查！"),
          QStringLiteral("Set value overruns, check again!") + pairs.code);
    } else {
      // Rows count from 0 inside the model and from 1 for the user, so row 0 is reported as row 1.
      Say(QStringLiteral("第%1行功能码无法识别,请检查！").arg(pairs.row + 1),
          QStringLiteral("The parameter code in row %1 is not recognised, check again!").arg(pairs.row + 1));
    }
    return refused();
  }
  image_.addresses = pairs.addresses;
  image_.values = pairs.values;
  // Each address and value pair takes 4 bytes, so 10 pairs give 40. image_ keeps the new pairs
  // even if the transfer fails afterwards.
  image_.byteCount = static_cast<int>(pairs.addresses.size() * 4);
  if (lang <= 1) {
    transferCaption_ = page ? langtext::Pick(lang, QStringLiteral("参数下载"), QStringLiteral("Parameter Download"))
                            : langtext::Pick(lang, QStringLiteral("参数还原"), QStringLiteral("Parameter Restore"));
  }
  TransferRequest req;
  req.type = 3;
  req.caption = transferCaption_;
  req.image = image_;
  StartTransfer(
      req, std::move(hold), [](const TransferResult& r) { return r.ok(); }, std::move(done));
}

// ---- files ---------------------------------------------------------------------

QString StickModel::RememberedFolder() const {
  platform::Profile own;
  const platform::Profile& p = s_.profile ? *s_.profile : own;
  const QString folder = p.GetProfileString(g_ProfilePathSection, g_ProfileUdcPath);
  // A folder is remembered by every import or export that names a path. The fallback below applies
  // while the profile holds none, and it is not created here.
  if (!folder.isEmpty()) return folder;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
}

void StickModel::RememberFolder(const QString& path) const {
  platform::Profile own;
  platform::Profile& p = s_.profile ? *s_.profile : own;
  p.WriteProfileString(g_ProfilePathSection, g_ProfileUdcPath, QFileInfo(path).absolutePath());
}

FileChoice StickModel::ImportChoice() const {
  const uint8_t lang = Language();
  FileChoice c;
  c.caption = langtext::Pick(lang, QStringLiteral("打开文件"), QStringLiteral("Open File"));
  c.folder = RememberedFolder();
  c.filter = FileFilter(kind_ == Kind::Page && g_RunMode.load() != 0, lang);
  c.extension = QStringLiteral("xls");
  return c;
}

FileChoice StickModel::ExportChoice() const {
  const uint8_t lang = Language();
  const bool parFirst = kind_ == Kind::Page && g_RunMode.load() != 0;
  FileChoice c;
  c.caption = langtext::Pick(lang, QStringLiteral("参数表保存"), QStringLiteral("Parameter List saves as"));
  c.folder = RememberedFolder();
  c.filter = FileFilter(parFirst, lang);
  c.extension = parFirst ? QStringLiteral("par") : QStringLiteral("xls");
  const uint16_t model = g_DeviceModelCode.load();
  const QString prefix = NamedInFileNames(model, kind_ == Kind::Dialog) ? ModelDisplayName(model) : QString();
  const QDir dir(c.folder);
  // The name is checked against the remembered folder: if the files numbered 1 and 2 exist there,
  // the proposal gets number 3.
  c.proposedName = ProposedExportName(prefix, lang, c.extension,
                                      [&dir](const QString& name) { return QFileInfo::exists(dir.filePath(name)); });
  return c;
}

std::vector<FileRow> StickModel::FileRows() const {
  std::vector<FileRow> out;
  out.reserve(rows_.size());
  for (const StickRow& r : rows_) out.push_back({r.code, r.value});
  return out;
}

bool StickModel::Import(const QString& path) {
  if (path.isEmpty()) return false;
  // The folder is stored before the file is read, so a file that is then refused still moves the
  // remembered folder.
  RememberFolder(path);
  const uint8_t lang = Language();
  const FileContent r = ImportStickFile(path, lang);
  if (r.status == FileStatus::UnknownExtension) return false;
  // The dialog's .par messages speak English for every language but Chinese.
  const bool parMessage = r.status == FileStatus::Ok || r.status == FileStatus::WrongFormat;
  const uint8_t shown =
      kind_ == Kind::Dialog && parMessage && path.endsWith(QStringLiteral(".par")) && lang != 0 ? uint8_t{1} : lang;
  msg::Say(shown, ImportMessage(r));
  if (!r.ok()) return false;
  // Reached only after a successful read, so a refused file leaves the list untouched. Imported
  // rows start with nothing kept.
  rows_.clear();
  rows_.reserve(r.rows.size());
  for (const FileRow& f : r.rows) rows_.push_back({f.code, f.value, std::nullopt});
  // Without header words in the file the image keeps its own. A sheet that gave fewer than the
  // full set replaces them all the same, and Download then refuses the data as incomplete. The
  // image's pairs are not touched here; Download rebuilds them from the rows.
  if (r.header) image_.header = *r.header;
  return true;
}

bool StickModel::Export(const QString& chosen) {
  if (chosen.isEmpty()) return false;
  QString path = chosen;
  // Only a name without a suffix gets one: "list" becomes "list.par" on the page in a nonzero run
  // mode and "list.xls" otherwise.
  if (QFileInfo(path).suffix().isEmpty())
    path += kind_ == Kind::Page && g_RunMode.load() != 0 ? QStringLiteral(".par") : QStringLiteral(".xls");
  RememberFolder(path);
  const uint8_t lang = Language();
  const FileContent r = ExportStickFile(path, FileRows(), image_.header, Headings(), lang);
  if (r.status == FileStatus::UnknownExtension) return false;
  msg::Say(lang, ExportMessage(r));
  return r.ok();
}

}  // namespace stick
