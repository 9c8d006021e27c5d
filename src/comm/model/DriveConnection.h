#pragma once
// The connections that the communication settings dialog's Connect button
// runs once it has opened the COM port: the project connection (project
// mode, on a worker thread), the drive-online and the copy-stick connection
// (run modes, on the UI thread). Each applies the serial settings to the
// port, makes sure the expected device answers, takes the drive's rating
// and versions, marks the drive connected and closes the dialog. The drive
// is identified over the program's register link (the cloud tunnel).

#include "comm/RegisterLink.h"
#include "comm/SerialLink.h"
#include "comm/model/ComSetView.h"
#include "comm/model/ComSettings.h"

#include <QString>

#include <optional>

namespace comm {

struct ConnectionResult {
  bool connected = false;
  QString name;                           // the identified name shown with the success
  // The "%.1f" text of the rated power read; a connection that succeeds
  // also keeps it in g_DriveRatedPowerText.
  std::optional<QString> ratedPowerText;
};

class DriveConnection {
 public:
  // `saved`: the settings when the dialog opened (the project's modified
  // mark compares with them).
  DriveConnection(IComSetView& view, CDriveLink& serial, IRegisterLink& idLink, SerialSettings saved)
      : view_(view), serial_(serial), idLink_(idLink), saved_(std::move(saved)) {}

  ConnectionResult Run(ComSetSituation situation);
  ConnectionResult ConnectProject();
  ConnectionResult ConnectDriveOnline();
  ConnectionResult ConnectCopyStick();

 private:
  bool Start();
  ConnectionResult Fail(const QString& status);
  ConnectionResult Succeed(const QString& name, bool markModified);
  // The rating read (0x0103-0x0105); false when it failed.
  bool ReadRating(uint16_t model);

  IComSetView& view_;
  CDriveLink& serial_;
  IRegisterLink& idLink_;
  SerialSettings saved_;
  std::optional<QString> ratedPowerText_;
};

}  // namespace comm
