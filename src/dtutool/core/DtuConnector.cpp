/*
 * Lists the serial ports and connects to a DTU on one of them. Begin opens the port on the
 * caller's thread, then Work runs on the worker and fills an Outcome, which the completion
 * callback applies to the globals and reports. stop_ tells the handshake to end, while delivery_
 * decides what the callback does with the outcome.
 */
#include "dtutool/core/DtuConnector.h"

#include "dtutool/core/DtuGlobals.h"
#include "platform/SerialPortList.h"

#include <memory>

namespace dtu {

QStringList ListPortNames() {
  QStringList names;
  for (const platform::SerialPortInfo& p : platform::ListSerialPorts()) names << QString::fromStdString(p.path);
  return names;
}

QStringList PortItems(const QStringList& machinePorts, const QString& started) {
  if (started.isEmpty()) return machinePorts;
  QStringList items{started};
  for (const QString& p : machinePorts)
    if (p != started) items << p;
  return items;
}

int InitialPortIndex(const QStringList& ports, const QString& current) {
  if (ports.isEmpty()) return -1;
  // An empty `current` is a prefix of every name, so it selects entry 0.
  for (qsizetype i = 0; i < ports.size(); ++i)
    if (ports[i].startsWith(current, Qt::CaseInsensitive)) return static_cast<int>(i);
  return 0;
}

DtuConnector::DtuConnector(CDtuLink& link, QObject* parent) : QObject(parent), link_(link) {}

DtuConnector::~DtuConnector() {
  // The outcome of a worker still running goes nowhere.
  stop_ = true;
  // Set before Join, which may run the completion callback: that then returns without touching the
  // globals.
  delivery_ = Delivery::Drop;
  worker_.Join();
}

DtuConnector::Start DtuConnector::Begin(const QString& portName) {
  if (worker_.Running()) return Start::Busy;
  // Stored before the checks below, so an empty name or a failed open still replaces the old one.
  g_DtuComPortName = portName;
  if (portName.isEmpty()) return Start::EmptyName;
  if (!link_.OpenRaw(portName)) {
    link_.Close();
    return Start::OpenFailed;
  }
  succeeded_ = false;
  stop_ = false;
  delivery_ = Delivery::Report;
  // Shared by both callbacks: the worker fills it, the completion step reads it afterwards.
  auto outcome = std::make_shared<Outcome>();
  worker_.Start([this, outcome] { *outcome = Work(); },
                [this, outcome] {
                  if (delivery_ == Delivery::Drop) return;
                  Apply(*outcome, delivery_ == Delivery::Report);
                  if (delivery_ == Delivery::Report) emit finished(outcome->code, outcome->model);
                });
  return Start::Started;
}

DtuConnector::Outcome DtuConnector::Work() {
  Outcome o;
  if (!link_.ApplyPortSettings()) {
    link_.Close();
    o.code = -1;
    return o;
  }
  const Reply r = DtuHandshake(link_, &stop_);
  o.code = r.code;
  if (r.code == kOk) o.model = HandshakeModel(r.bytes, HandshakeFrame());
  return o;
}

void DtuConnector::Apply(const Outcome& o, bool withMessages) {
  succeeded_ = o.code == kOk;
  if (succeeded_) {
    g_DtuModel = o.model;
    g_DtuConnected = 1;
  } else {
    g_DtuConnected = 0;
    // -1 means the port settings failed, so there is no handshake result to show; finished() can
    // still carry the code.
    if (withMessages && o.code != -1) ReportHandshakeResult(o.code);
  }
}

void DtuConnector::Cancel() {
  if (!worker_.Running()) return;
  // A handshake stopped before it finished ends with a failure code: the
  // tool stays unconnected (the port it had was closed when this connection
  // began).
  stop_ = true;
  delivery_ = Delivery::Quiet;
  worker_.Join();
}

}  // namespace dtu
