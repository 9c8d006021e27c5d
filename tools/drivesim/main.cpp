// drivesim: one simulated drive on a pseudo-terminal.
//
//   drivesim --model 100 [--protocol rtu|ascii] [--baud 57600] [--station 1]
//            [--parity N|O|E|M|S] [--data-bits 7|8] [--stop-bits 1|2]
//            [--pace] [--strict-line] [--live] [--fault MODE[:ARG]] [--fault-count N]
//            [--defaults PATH] [--factory-unlock WORD] [--factory-marker WORD]
//            [--capture-speed N]
//
// The first line on stdout is "pty <path of the line's end>". The program
// serves until SIGTERM or SIGINT. Commands on stdin, one per line, answered
// with one line ("ok ..." or "error ..."):
//   get ADDR | set ADDR VALUE | bit ADDR [0|1] | input ADDR [VALUE]
//   fault MODE [ARG [COUNT]] | exception FIRST LAST CODE [read|write] | alarm CODE | tick [N]
//   record CODE [V1 [V2 [V3]]] (a fault recorded whole, the fault state left as it is)
//   wave CH sine|square|ramp|constant AMPLITUDE OFFSET PERIOD_MS | wave CH off
//   capture | capture speed N | capture fault block|poll|arm COUNT [MODE[:ARG]]
//   terminals walk|count PERIOD_MS | terminals off (inverters: 0x100B/0x100C on the clock)
//   frames (answers "ok ANSWERED DROPPED": the frames answered and dropped so far)
// Numbers are decimal or 0x-hexadecimal. ARG is the delay in ms (delay,
// split) or the exception code (exception).

#include "drivesim/Commands.h"
#include "drivesim/Drive.h"
#include "drivesim/ProgramMemory.h"
#include "drivesim/PtyServer.h"

#include <signal.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void Usage() {
  std::cerr << "usage: drivesim --model CODE [--protocol rtu|ascii] [--baud N] [--station N]\n"
               "                [--parity N|O|E|M|S] [--data-bits 7|8] [--stop-bits 1|2] [--pace]\n"
               "                [--strict-line] [--live] [--fault MODE[:ARG]] [--fault-count N] [--defaults PATH]\n"
               "                [--factory-unlock WORD] [--factory-marker WORD] [--capture-speed N]\n";
}


}  // namespace

int main(int argc, char** argv) {
  std::optional<int> model;
  int station = 1;
  std::string defaultsPath;
  bool live = false;
  drivesim::LineSettings line;
  drivesim::Fault fault;
  int faultCount = -1;
  uint16_t unlockWord = drivesim::kFactoryUnlockWord;
  uint16_t markerWord = drivesim::kFactoryMarkerWord;
  unsigned captureSpeed = 1;

  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    bool ok = true;
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--pace") {
      line.pace = true;
    } else if (a == "--strict-line") {
      line.strictLine = true;
    } else if (a == "--live") {
      live = true;
    } else if (!(v = value())) {
      ok = false;
    } else if (a == "--model") {
      auto n = drivesim::ParseNumber(*v, 0, 100000);
      ok = n.has_value();
      if (ok) model = static_cast<int>(*n);
    } else if (a == "--protocol") {
      ok = *v == "rtu" || *v == "ascii";
      line.framing = *v == "ascii" ? drivesim::Framing::Ascii : drivesim::Framing::Rtu;
    } else if (a == "--baud") {
      auto n = drivesim::ParseNumber(*v, 1, 10000000);
      ok = n && drivesim::IsSupportedBaud(static_cast<int>(*n));
      if (ok) line.baud = static_cast<int>(*n);
    } else if (a == "--station") {
      auto n = drivesim::ParseNumber(*v, 1, 255);
      ok = n.has_value();
      if (ok) station = static_cast<int>(*n);
    } else if (a == "--parity") {
      ok = v->size() == 1 && std::strchr("NOEMS", (*v)[0]) != nullptr;
      if (ok) line.parity = (*v)[0];
    } else if (a == "--data-bits") {
      ok = *v == "7" || *v == "8";
      if (ok) line.dataBits = *v == "7" ? 7 : 8;
    } else if (a == "--stop-bits") {
      ok = *v == "1" || *v == "2";
      if (ok) line.stopBits = *v == "2" ? 2 : 1;
    } else if (a == "--fault") {
      ok = drivesim::ParseFaultArg(*v, fault);
    } else if (a == "--fault-count") {
      auto n = drivesim::ParseNumber(*v, -1, 1000000);
      ok = n.has_value();
      if (ok) faultCount = static_cast<int>(*n);
    } else if (a == "--capture-speed") {
      auto n = drivesim::ParseNumber(*v, 1, 1000000);
      ok = n.has_value();
      if (ok) captureSpeed = static_cast<unsigned>(*n);
    } else if (a == "--defaults") {
      defaultsPath = *v;
    } else if (a == "--factory-unlock" || a == "--factory-marker") {
      auto n = drivesim::ParseNumber(*v, 0, 0xFFFF);
      ok = n.has_value();
      if (ok) (a == "--factory-unlock" ? unlockWord : markerWord) = static_cast<uint16_t>(*n);
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << "drivesim: bad argument " << a << "\n";
      Usage();
      return 2;
    }
  }
  if (!model) {
    Usage();
    return 2;
  }

  if (!defaultsPath.empty()) {
    std::string error;
    if (!drivesim::LoadDefaults(defaultsPath, &error)) {
      std::cerr << "drivesim: " << error << "\n";
      return 1;
    }
  }
  auto drive = drivesim::MakeDrive(*model, static_cast<uint8_t>(station));
  if (drive) drive->SetLiveValues(live);
  if (!drive) {
    std::cerr << "drivesim: unknown model code " << *model << "\n";
    return 2;
  }
  fault.count = faultCount;
  drive->SetFault(fault);
  drive->SetFactoryGuardWords(unlockWord, markerWord);
  drive->SetCaptureSpeed(captureSpeed);

  // SIGTERM and SIGINT end the service: a thread waits for them and stops
  // the server, also in the middle of a delayed or paced reply.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  signal(SIGPIPE, SIG_IGN);

  drivesim::PtyServer server(*drive, line);
  std::string error;
  if (!server.Open(&error)) {
    std::cerr << "drivesim: " << error << "\n";
    return 1;
  }
  std::atomic<bool> signalled{false};
  std::thread signalThread([&] {
    int sig = 0;
    sigwait(&mask, &sig);
    signalled.store(true);
    server.Stop();
  });

  std::string pending;
  server.Watch(STDIN_FILENO, [&]() {
    char buf[512];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return drivesim::PtyServer::WatchResult::Remove;  // stdin closed: commands end
    pending.append(buf, static_cast<std::size_t>(n));
    if (pending.size() > 65536) pending.clear();
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      const std::string cmd = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (cmd == "frames")
        std::cout << "ok " << server.AnsweredFrames() << ' ' << server.DroppedFrames() << std::endl;
      else
        std::cout << drivesim::RunCommand(*drive, cmd) << std::endl;
    }
    return drivesim::PtyServer::WatchResult::Keep;
  });

  std::cout << "pty " << server.slavePath() << std::endl;
  server.Serve();
  if (!signalled.load()) pthread_kill(signalThread.native_handle(), SIGTERM);
  signalThread.join();
  return 0;
}
