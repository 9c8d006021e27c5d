#pragma once
// Behaviour of the DTU dialogs, free of widgets: the DTU list with binding,
// unbinding, restart and the way into a DTU (CDtuInfoDlg), the DTU settings
// with the DTU's parameters, its ports and the port selection (CDevInfoDlg),
// and the port editor (CDevAddDlg).

#include "cloud/CloudTransport.h"
#include "cloud/DtuParams.h"
#include "controls/input/InputFilter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace cloud {

inline constexpr int kPlaceholderRows = 25;

// Rows of a list as texts by column.
using ListTexts = std::vector<QStringList>;

// `count` placeholder rows numbered "1".."count" with `columns` columns.
ListTexts PlaceholderRows(int count, int columns);

// ---------------------------------------------------------------------------
// CDtuInfoDlg
// ---------------------------------------------------------------------------
class DtuListModel {
 public:
  explicit DtuListModel(IRequestRunner& runner = DirectRunner());

  ListTexts rows;  // columns: number, name, id

  // The dialog's initialisation after its texts were read: placeholder
  // rows, the quiet read of the list.
  void Init();

  // Bind: the checks before the add dialog runs (true: run it), then the
  // request with what the add dialog returned.
  bool CanBind();
  void Bind(const QString& name, const QString& id, const QString& password);
  void Unbind(int selectedRow);
  void Read();
  void Restart(int selectedRow);

  // Double-click on a row (-1 = no row hit). True when the operation
  // password is to be asked for the DTU in `id`/`name`.
  bool BeginOpen(int hitRow, QString& id, QString& name);
  // The server's check of the typed operation password; true when the DTU
  // settings dialog is to open.
  bool VerifyPassword(const QString& id, const QString& password);

  void LoadQuietly();

 private:
  void Fill(const CloudReply& reply);
  // The selected row's DTU id after the row checks; nullopt after a message.
  std::optional<QString> SelectedId(int selectedRow);
  bool UserNamePresent();

  IRequestRunner& runner_;
};

// The edits of the binding dialog (CDtuAddDlg) and of the operation-password
// prompt (CUserPwdDlg): a name of letters, digits, "-", "_" and Chinese; an
// id of letters and digits; a password of digits.
inline constexpr kit::EditField kDtuNameField{2507, kit::Only(kit::Chars::Identifier), 30};
inline constexpr kit::EditField kDtuIdField{2508, kit::Only(kit::Chars::Alnum), 8};
inline constexpr kit::EditField kDtuPasswordField{2548, kit::Only(kit::Chars::Digits), 6};
inline constexpr kit::EditField kOperationPasswordField{2550, kit::Only(kit::Chars::Digits), 6};

// ---------------------------------------------------------------------------
// CDevAddDlg (the port editor)
// ---------------------------------------------------------------------------
enum DeviceType : uint8_t { kInverterType = 0, kServoType = 1, kPlcType = 2, kOtherPlcType = 3 };

// Entries of the four model boxes.
const QStringList& ModelBoxEntries(int deviceType);

class DevAddModel {
 public:
  // Members the opener presets and reads back.
  uint8_t deviceType = 0;
  uint8_t modelIndex = 0;
  uint8_t protocol = 1;  // 0 ASCII, 1 RTU, 2 TCP
  QString portName, portNumber;
  std::array<QString, 4> models;  // m_InverterModel, m_ServoModel, m_PlcModel, m_OtherPlcModel
  bool numberReadOnly = false;
  bool addMode = true;
  uint8_t prevDeviceType = 0;

  // Box state.
  QStringList typeItems;                  // rows 7-10
  int typeSelection = 0;
  std::array<QStringList, 4> modelItems;  // the four model boxes
  std::array<int, 4> modelSelection{0, 0, 0, 0};  // -1: no entry selected
  int visibleModelBox = 0;
  int protocolSelection = 1;
  QString title;

  // The edits: the port name, and the port number of digits.
  static constexpr kit::EditField kNameField{2511, kit::Only(kit::Chars::Identifier), 35};
  static constexpr kit::EditField kNumberField{2512, kit::Only(kit::Chars::Digits), 10};

  // Initialisation with the "DEVADD" rows. A stored model text (modify) that
  // the box of its type does not offer is added to that box and selected, so
  // OK keeps it instead of replacing it.
  void Init(const QStringList& texts);
  void OnDeviceTypeChange(int selection);
  void OnModelChange(int box, int selection);
  void OnProtocolChange(int selection);
  // OK: the members from the boxes.
  void Accept();

  QString ChosenModel() const;
  // "false" for ASCII, "tcp" for TCP, "true" otherwise.
  QString ProtocolText() const;

  // Presets of a modify from a port-list row (name, model, number, protocol).
  void PresetFromRow(const QString& name, const QString& model, const QString& number, const QString& protocolName);
};

// Device type of a port-list model text, for the modify preset.
uint8_t DeviceTypeOfModel(const QString& model);

// ---------------------------------------------------------------------------
// CDevInfoDlg
// ---------------------------------------------------------------------------
class DevInfoModel {
 public:
  DevInfoModel(QString dtuId, QString dtuName, IRequestRunner& runner = DirectRunner());

  QString dtuId, dtuName;
  bool portConnected = false;  // m_bPortConnected
  QString title;
  QString titleOkSuffix, titleFailSuffix;  // rows 36, 37

  DtuParamCodes codes = kInitialDtuCodes;  // the code members
  std::array<QStringList, kDtuParamCount> boxItems;
  std::array<int, kDtuParamCount> boxSelection{};

  ListTexts ports;  // columns: number, name, model, port number, protocol

  // The port last double-clicked, as its row names it.
  struct ChosenPort {
    QString name, model, number, protocol;
  };
  ChosenPort chosen;

  // The initialisation with the "DEVINFO" rows (38).
  void Init(const QStringList& texts);
  // The one-shot timer 200 ms after opening: quiet parameter read, quiet
  // port-list load.
  void OnTimer();

  void ReadParams(bool quiet);
  void WriteParams();
  void Restart();

  void LoadPortsQuietly();
  void RefreshPorts();
  // Add: the checks before the editor runs (true: run it), then the request.
  bool CanAddPort();
  void SendPort(const DevAddModel& editor, bool add);
  // Modify: the checks and the editor's presets (nullopt after a message).
  std::optional<DevAddModel> BeginModify(int selectedRow);
  void DeletePort(int selectedRow);
  // Double-click on a row (-1 = no row hit): true when a port was chosen and
  // the dialog closes.
  bool SelectPort(int hitRow);

 private:
  void FillPorts(const CloudReply& reply);
  void SetTitle(bool ok);
  bool ValidSelection(int row) const { return row >= 0 && row < static_cast<int>(ports.size()); }

  IRequestRunner& runner_;
};

}  // namespace cloud
