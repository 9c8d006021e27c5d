#include "dtutool/core/DtuConnector.h"

#include "dtutool/core/DtuGlobals.h"
#include "platform/SerialPortList.h"

#include <QMetaObject>

namespace dtu {

QStringList ListPortNames() {
  QStringList names;
  for (const platform::SerialPortInfo& p : platform::ListSerialPorts()) names << QString::fromStdString(p.path);
  return names;
}

int InitialPortIndex(const QStringList& ports, const QString& current) {
  if (ports.isEmpty()) return -1;
  for (qsizetype i = 0; i < ports.size(); ++i)
    if (ports[i].startsWith(current, Qt::CaseInsensitive)) return static_cast<int>(i);
  return 0;
}

DtuConnector::DtuConnector(CDtuLink& link, QObject* parent) : QObject(parent), link_(link) {}

DtuConnector::~DtuConnector() {
  stop_ = true;
  Join();
}

void DtuConnector::Join() {
  if (worker_.joinable()) worker_.join();
  running_ = false;
}

DtuConnector::Start DtuConnector::Begin(const QString& portName) {
  if (running_) return Start::Busy;
  g_DtuComPortName = portName;
  if (portName.isEmpty()) return Start::EmptyName;
  Join();  // a worker that has posted its outcome has ended or is ending
  if (!link_.OpenRaw(portName)) {
    link_.Close();
    return Start::OpenFailed;
  }
  succeeded_ = false;
  stop_ = false;
  {
    std::lock_guard lock(mutex_);
    outcome_.reset();
  }
  running_ = true;
  const int generation = ++generation_;
  worker_ = std::thread([this, generation] { Work(generation); });
  return Start::Started;
}

void DtuConnector::Work(int generation) {
  Outcome o;
  if (!link_.ApplyPortSettings()) {
    link_.Close();
    o.code = -1;
  } else {
    const Reply r = DtuHandshake(link_, &stop_);
    o.code = r.code;
    if (r.code == kOk) o.model = HandshakeModel(r.bytes, HandshakeFrame());
  }
  {
    std::lock_guard lock(mutex_);
    outcome_ = o;
  }
  // Queued to this object's (the UI) thread; dropped if the connector is gone.
  QMetaObject::invokeMethod(this, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
}

void DtuConnector::Apply(const Outcome& o, bool withMessages) {
  succeeded_ = o.code == kOk;
  if (succeeded_) {
    g_DtuModel = o.model;
    g_DtuConnected = 1;
  } else {
    g_DtuConnected = 0;
    if (withMessages && o.code != -1) ReportHandshakeResult(o.code);
  }
}

void DtuConnector::Deliver(int generation) {
  if (generation != generation_) return;  // cancelled meanwhile
  Join();
  std::optional<Outcome> o;
  {
    std::lock_guard lock(mutex_);
    o.swap(outcome_);
  }
  if (!o) return;
  Apply(*o, true);
  emit finished(o->code, o->model);
}

void DtuConnector::Cancel() {
  if (!worker_.joinable()) return;
  stop_ = true;
  Join();
  ++generation_;  // a delivery still queued is dropped
  std::optional<Outcome> o;
  {
    std::lock_guard lock(mutex_);
    o.swap(outcome_);
  }
  // A handshake the worker did not finish leaves the tool unconnected: the
  // port it had was closed when this connection began.
  Apply(o.value_or(Outcome{}), false);
}

}  // namespace dtu
