#pragma once
// What the connection and detection procedures do to the communication
// settings dialog, and the flags they share with it. The procedures may run
// on a worker thread: the dialog's implementation of the view hands every
// call to the UI thread, so no worker ever touches a widget.

#include <QString>

#include <atomic>

namespace comm {

class IComSetView {
 public:
  virtual ~IComSetView() = default;
  virtual void SetStatus(const QString& text) = 0;
  // Busy (false) or idle (true): Connect, OK and Cancel refused while busy,
  // the Detect button a Stop button, the lists disabled.
  virtual void EnableControls(bool enable) = 0;
  // The lists show the settings of the process-wide values.
  virtual void FillSettingLists() = 0;
  // Timer 6 runs Connect; timer 9 shows that the search takes long.
  virtual void StartTimer(int id, int ms) = 0;
  virtual void KillTimer(int id) = 0;
  // The dialog ends with the settings kept (once the procedure is over).
  virtual void CloseDialog() = 0;
};

// Flags of the dialog that its procedures read and set.
struct ComSetFlags {
  std::atomic<int> keepSettings{0};  // 1: closing the dialog keeps the settings
  std::atomic<int> stopDetect{0};    // 1: the user asked the detection to stop
  std::atomic<int> detecting{0};     // 1 while a detection runs
};

inline constexpr int kConnectTimer = 6;
inline constexpr int kSearchTooLongTimer = 9;
inline constexpr int kSearchTooLongMs = 70000;

}  // namespace comm
