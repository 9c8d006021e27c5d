#pragma once
// Connecting to a DTU: the port is opened on the calling (UI) thread, then a
// worker applies the port settings and runs the handshake. The worker touches
// only the link; its outcome is handed to the UI thread, which sets the
// process-wide state (g_DtuConnected, g_DtuModel) and shows the handshake's
// message. One worker at a time; the connector never outlives it (the
// destructor stops and joins it, serving the UI thread meanwhile).

#include "dtutool/core/DtuLink.h"
#include "platform/WorkerRunner.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace dtu {

// Port names for the connection list: the machine's serial devices.
QStringList ListPortNames();
// The connection list: the port the tool was started with first (a
// pseudo-terminal or a path the machine's list lacks; none when `started`
// is empty), then the machine's ports in their order, without it.
QStringList PortItems(const QStringList& machinePorts, const QString& started);
// The entry to select first: the first whose text starts with `current`
// (case-insensitive), else 0; -1 for an empty list.
int InitialPortIndex(const QStringList& ports, const QString& current);

class DtuConnector : public QObject {
  Q_OBJECT
 public:
  enum class Start { Started, Busy, EmptyName, OpenFailed };

  explicit DtuConnector(CDtuLink& link = g_DtuLink, QObject* parent = nullptr);
  ~DtuConnector() override;

  // Opens `portName` (g_DtuComPortName takes it) and starts the worker.
  // Refused while a worker runs. On OpenFailed the port is closed and
  // g_DtuConnected keeps its value.
  Start Begin(const QString& portName);
  bool IsRunning() const { return worker_.Running(); }
  // Stops the worker before its next attempt and waits for it. An outcome it
  // reached is applied without messages; a handshake it did not finish
  // leaves the tool unconnected. No finished() follows.
  void Cancel();
  // Whether the last connection that ended succeeded.
  bool succeeded() const { return succeeded_; }

 signals:
  // On the UI thread, after the state is set: 0 when the handshake succeeded
  // (the model code in `model`), else the handshake's result, or -1 when
  // the port settings could not be applied.
  void finished(int code, int model);

 private:
  struct Outcome {
    int code = kSendFailed;
    uint8_t model = 0;
  };
  Outcome Work();
  // Sets the process-wide state for an outcome.
  void Apply(const Outcome& o, bool withMessages);

  // What becomes of the running connection's outcome.
  enum class Delivery { Report, Quiet, Drop };

  CDtuLink& link_;
  std::atomic<bool> stop_{false};
  Delivery delivery_ = Delivery::Report;
  bool succeeded_ = false;
  platform::WorkerRunner worker_;
};

}  // namespace dtu
