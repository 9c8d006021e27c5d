#pragma once
// The main dialog of the DTU tool without its widgets: the fields it shows,
// how a read reply fills them, how Write turns them into the write request,
// and the Read, Write and Reboot operations with their messages.
//
// The view copies its controls into the fields before an operation
// (the lists' selections and the edits' texts) and shows the fields again
// afterwards; FieldsChanged is called when a read has filled them, before the
// success message shows.

#include "controls/input/InputFilter.h"
#include "dtutool/core/DtuLink.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace dtu {

// The entries of a drop-down list and its selection (-1 for none).
struct ChoiceList {
  QStringList items;
  int index = -1;

  QString Text() const { return index >= 0 && index < items.size() ? items[index] : QString(); }
  void Set(QStringList entries, int selected) {
    items = std::move(entries);
    Select(selected);
  }
  // Selects `i`, or nothing when it is not an entry.
  void Select(int i) { index = i >= 0 && i < items.size() ? i : -1; }
};

// The constant tables of the lists.
QStringList BaudRateEntries();
QStringList ParityEntries();    // in the tool's language
QStringList DataBitsEntries();
QStringList StopBitsEntries();
QStringList TransferModeEntries();
QStringList IpModeEntries();    // in the tool's language
// Work-mode entries of a model: 1 WIFI/RJ45, 2 GPRS/RJ45, 3 4G, other two empty.
QStringList WorkModeEntries(uint8_t model);
// Model name shown: "LW9-W", "LW9-GS", "LW9-4G" or "未识别".
QString ModelName(uint8_t model);

// Octets of an IP text "a.b.c.d"; a missing or empty field is 0, a field
// that is not a number from 0 to 255 makes the text invalid.
std::optional<std::array<uint8_t, 4>> ParseIpOctets(const QString& text);
QString IpText(const std::array<uint8_t, 4>& octets);

// Text of bytes that stand one character each; the text ends at a zero
// byte, as the DTU's fixed-width fields are zero-padded.
QString BytesText(const uint8_t* bytes, std::size_t n);

class CTessfigModel {
 public:
  explicit CTessfigModel(CDtuLink& link = g_DtuLink);

  // The dialog's start: the process-wide start values, the lists, the
  // default IP texts, and the port opened without a handshake (a failure
  // leaves the tool unconnected and says nothing, but for a started port,
  // StartedDtuPortName, that is no device: that one is named).
  void InitDialog();

  // Read button: refuses while not connected; otherwise re-opens the port,
  // reads, fills the fields and reports.
  void OnRead();
  // The read after a successful connection, without messages of its own.
  // True when the fields were filled.
  bool ReadAfterConnect();
  // Write button.
  void OnWrite();
  // Reboot button.
  void OnReboot();

  // List handlers of the work-mode and IP-mode lists.
  void OnWorkModeSelected(int index);
  void OnIpModeSelected(int index);
  // The IP labels and fields show unless the IP mode is dynamic.
  bool IpFieldsVisible() const { return IpModeIndex() != 1; }
  int WorkModeIndex() const;
  int IpModeIndex() const;

  // Room left for the WiFi account and password together.
  int WifiRoomLeft() const;

  // Fills the fields from a decoded read reply; sets g_DtuModel,
  // g_DtuBaudRate, g_DtuStopBits, g_DtuParity, g_DtuTransferMode,
  // g_DtuDataBits.
  void ApplyReadout(const DtuReadout& r);
  // The write request's fields from the dialog (and the serial settings the
  // dialog's lists set).
  DtuWriteFields CollectWriteFields();

  QString deviceModel, dtuId, operationPassword, firmware;
  QString wifiAccount, wifiPassword;
  // The edits (the WiFi account and password, the read-only fields) take
  // ASCII text; a paste keeps its ASCII characters.
  static constexpr kit::InputFilter kTextFilter = kit::WithShortcuts(kit::Chars::Ascii);
  QString ip, mask, gateway;
  ChoiceList workMode, ipMode, transfer, baud, dataBits, stopBits, parity;

  std::function<void()> FieldsChanged;

  int writeBusy = 0, readBusy = 0, rebootBusy = 0;

 private:
  enum class ReadFailure { None, NotConnected, Locked, Open, Transaction };
  ReadFailure ReadInto();
  void FillSerialCombos();

  CDtuLink& link_;
};

}  // namespace dtu
