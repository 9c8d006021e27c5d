#pragma once
// The requests of the account, DTU and configuration-file dialogs: path and
// fields in the order the server expects them. Field values are the UTF-8
// forms of the texts; the transport percent-encodes every value.

#include "platform/HttpClient.h"

#include <QString>

#include <string>

namespace cloud {

struct CloudRequest {
  bool post = false;        // false: GET with a query, true: POST with a form body
  std::string path;         // "users/login"
  platform::HttpFields fields;
  // The DTU carries it on to the drive on its port: an exchange with the
  // drive, which never runs on the UI thread (platform/UiExchangeCheck.h).
  bool reachesDrive = false;
};

// Accounts.
CloudRequest LoginRequest(const QString& name, const QString& password);
CloudRequest SmsCodeRegisterRequest(const QString& phone);
CloudRequest SmsCodeRecallRequest(const QString& phone);
CloudRequest RegisterUserRequest(const QString& phone, const QString& password, const QString& code);
CloudRequest ResetPasswordRequest(const QString& phone, const QString& password, const QString& code);
CloudRequest ModifyUserRequest(const QString& name, const QString& password, const QString& role);

// DTUs.
CloudRequest ReadDtuRequest(const QString& user);
CloudRequest BindDtuRequest(const QString& user, const QString& dtuName, const QString& dtuId, const QString& password);
CloudRequest UnbindDtuRequest(const QString& user, const QString& dtuId);
CloudRequest RestartDtuRequest(const QString& user, const QString& dtuId);
CloudRequest VerifyDtuPasswordRequest(const QString& dtuId, const QString& password);
CloudRequest GetDtuParamsRequest(const QString& user, const QString& dtuId);
CloudRequest SetDtuParamsRequest(const QString& user, const QString& dtuId, const QString& workModule,
                                 const QString& isRtu, const QString& baudRate, int dataBit, int checkBit,
                                 int stopBit);

// DTU ports.
CloudRequest GetPortListRequest(const QString& dtuId);
CloudRequest SetPortInfoRequest(const QString& dtuId, const QString& portNumber, const QString& portName,
                                const QString& modelName, const QString& protocolText);
CloudRequest DelPortInfoRequest(const QString& dtuId, const QString& portNumber);
// One-register read of the model register through the tunnel.
CloudRequest ScanModelRegisterRequest(const QString& dtuId, const QString& portNumber, const QString& protocolText,
                                      const QString& registerText);

// Configuration files (form requests).
CloudRequest ListConfigFilesRequest(const QString& user);
CloudRequest DeleteConfigFileRequest(const QString& user, const QString& fileName);
CloudRequest SetConfigInfoRequest(const QString& user, const QString& configName, const QString& text);
CloudRequest GetConfigInfoRequest(const QString& user, const QString& configName);

// Parameter backups kept by the server (the copy stick's cloud backup list).
CloudRequest ListBackupFilesRequest(const QString& user);
CloudRequest DeleteBackupFileRequest(const QString& user, const QString& fileName);
// Restores a kept backup to the drive behind the DTU port (a form POST).
CloudRequest RestoreBackupRequest(const QString& user, const QString& dtuId, const QString& portId,
                                  const QString& fileName);

}  // namespace cloud
