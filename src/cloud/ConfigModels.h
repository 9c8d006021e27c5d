#pragma once
// Behaviour of the configuration-file list (CConfigInfoDlg) and of the PLC
// data-point configuration of a cloud project (CCloudConfigDlg), free of
// widgets; the form requests that store and delete configuration files.

#include "cloud/CloudTransport.h"
#include "cloud/DtuModels.h"
#include "cloud/PlcDatum.h"

#include <QString>

#include <vector>

namespace cloud {

// The name a project's configuration file has on the server: the project
// file's name (after the last "/" or "\", trimmed, cut before its last ".")
// followed by ".csv".
QString ConfigFileName(const QString& projectPath);

// Deletes the logged-in user's configuration file of that name: 0 when the
// server deleted it, 2 after its message.
int CloudDeleteConfigFile(const QString& fileName, IRequestRunner& runner = DirectRunner());
// Stores the points of the open project as its configuration file (the
// text of monitor::BuildPlcConfigText for g_DeviceModelCode): 0 when the
// server stored it, 2 after its message (also when a point has no address
// in the project's model; nothing is sent then).
int CloudUploadConfig(const QString& projectPath, IRequestRunner& runner = DirectRunner());

class ConfigInfoModel {
 public:
  explicit ConfigInfoModel(IRequestRunner& runner = DirectRunner());

  ListTexts rows;  // columns: number, file name

  // Placeholder rows, then the list read when the preconditions hold
  // (without their messages).
  void Init();
  void Refresh();
  void Delete(int selectedRow);
  // The hidden upload button (`projectPath`: the open project's file).
  void Upload(const QString& projectPath);

  // The list request with its messages; true when the list was filled.
  bool LoadList();

 private:
  bool Preconditions();

  IRequestRunner& runner_;
};

// Refuses more points than this: a list that holds more is full.
inline constexpr std::size_t kMaxPlcItems = 10000;

class CloudConfigModel {
 public:
  ListTexts rows;            // columns: number, name, type, address, access, unit, minimum, maximum
  std::vector<bool> checks;  // the rows' check marks

  void Init();  // 25 placeholder rows
  void CheckAll();
  void InvertChecks();
  // Appends the point of a confirmed datum dialog to g_PlcItems (under its
  // lock; refused with "行数超限！" while the list holds more than
  // kMaxPlcItems points), marks the project modified and rebuilds the rows
  // from the list. True when the point was added.
  bool AddPoint(const DatumResult& datum, uint16_t model, uint8_t language);

  // Column widths for a parent client width.
  static std::vector<int> ColumnWidths(int parentClientWidth);
};

}  // namespace cloud
