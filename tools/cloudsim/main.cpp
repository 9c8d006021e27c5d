// cloudsim: the cloud server stand-in on 127.0.0.1.
//   cloudsim --port 0 [--db path] [--demo] [--log path] [--sms-code 1234]
//            [--hang-bound ms] [--fault kind[,key=value...]]... [--defaults path]
//            [--serial PORT[:BAUD]]... [--factory-unlock WORD] [--factory-marker WORD]
//            [--backup-fixture path] [--demo-backups n]
// Prints "listening http://127.0.0.1:PORT" as its first line, then
// "serial PORT /dev/pts/N" for each --serial, and serves until SIGTERM or
// SIGINT. Reads commands for the simulated drives on stdin, one per line,
// "port [DTU] PORT COMMAND [ARGS...]" (Service::DriveCommand), each answered
// with one line on stdout.

#include "cloudsim/CloudServer.h"
#include "cloudsim/FormCodec.h"
#include "cloudsim/ParamImage.h"
#include "cloudsim/Service.h"
#include "cloudsim/Store.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A --serial argument without ":BAUD" keeps the 57600 set here.
struct SerialArg {
  int port = 0;
  int baud = 57600;
};

// "PORT[:BAUD]": a port of the demo DTU (1-247) and a baud rate the
// pseudo-terminal can be set to.
std::optional<SerialArg> ParseSerial(const std::string& text) {
  // Without a colon, find gives npos and substr(0, npos) is the whole text, so "3" is port 3 at
  // the default baud, while "3:9600" splits into port 3 and 9600.
  const std::size_t colon = text.find(':');
  const auto port = cloudsim::ParseDecimal(text.substr(0, colon), 247);
  // The limit passed to ParseDecimal covers only the upper end, so port 0 has to be refused here.
  if (!port || *port < 1) return std::nullopt;
  SerialArg a;
  a.port = static_cast<int>(*port);
  if (colon != std::string::npos) {
    const auto baud = cloudsim::ParseDecimal(text.substr(colon + 1), 4000000);
    // A number within the limit is not enough: a rate the pseudo-terminal cannot be set to is
    // refused while the arguments are read, before any server exists.
    if (!baud || !drivesim::IsSupportedBaud(static_cast<int>(*baud))) return std::nullopt;
    a.baud = static_cast<int>(*baud);
  }
  return a;
}

// A word in decimal or 0x-hexadecimal, 0-65535.
std::optional<uint16_t> ParseWord(const std::string& text) {
  // An empty text must be caught first, because strtoul would return 0 for it with no error, and
  // it would pass as the word 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose the radix, so "16" and "0x10" give the same word. errno is
  // cleared before the call because strtoul sets it on overflow but does not reset it on success.
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  // end must have reached the terminator, so "12x" is refused instead of being read as 12. The
  // minus sign is tested on the text because strtoul accepts one and returns the negated value as
  // unsigned.
  if (errno != 0 || *end != '\0' || text[0] == '-' || v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

// Written to stderr even for --help, which keeps stdout for the "listening" and "serial" lines and
// the command answers that a calling program parses.
void Usage() {
  std::fprintf(stderr,
               "usage: cloudsim --port N [--db PATH] [--demo] [--log PATH] [--sms-code CODE]\n"
               "                [--hang-bound MS] [--fault KIND[,ms=N][,path=P][,count=N][,msg=TEXT]]...\n"
               "                [--defaults PATH] [--serial PORT[:BAUD]]...\n"
               "                [--factory-unlock WORD] [--factory-marker WORD]\n"
               "                [--backup-fixture PATH] [--demo-backups N]\n"
               "  --port 0 picks a free port; the request log goes to stderr unless --log is given.\n"
               "  --defaults: the simulated drives' parameter table (data/drive-defaults.tsv).\n"
               "  fault kinds: slow, hang, http500, nonjson, refuse, truncate\n"
               "  --serial: the drive of a demo DTU port on a pseudo-terminal too (RTU, default 57600 baud).\n"
               "  --factory-unlock, --factory-marker: the servo drives' guard words at 0x0350 and 0x157C.\n"
               "  --backup-fixture: a parameter image text that backupConf answers instead of the drive's.\n"
               "  --demo-backups: with --demo, that many backups of the demo VT31 for the demo user.\n");
}

// Answers the drive commands on stdin until stdin ends or `wake` becomes
// readable (the program ends).
void ServeDriveCommands(cloudsim::Service& service, int wake) {
  std::string pending;
  for (;;) {
    // Polling both descriptors without a timeout lets the thread sleep until there is a command or
    // the program ends. A plain blocking read of stdin could not be woken by main, and its join
    // would hang.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is looked at before stdin, so a steady stream of commands cannot hold up the
    // end of the program.
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    char buf[512];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // stdin closed: no more commands
    // A read may end in the middle of a line or bring several at once, so the bytes are collected
    // here and only complete lines are taken out. After "a\nb\nc", the lines "a" and "b" are
    // answered and "c" waits for its newline.
    pending.append(buf, static_cast<std::size_t>(n));
    if (pending.size() > 65536) pending.clear();  // no line that long is a command
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      // Lines ending in CR LF are accepted too: the CR is dropped so that it does not become part
      // of the last argument.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string answer = service.DriveCommand(line) + "\n";
      std::fwrite(answer.data(), 1, answer.size(), stdout);
      // On a pipe stdout is fully buffered. Without the flush, a program that waits for each
      // answer before sending its next command would wait forever.
      std::fflush(stdout);
    }
  }
}

}  // namespace

// Reads the arguments into the options, starts the server, prints its addresses and then waits for
// a stop signal. The exit status is 2 for a wrong command line, 1 when a file cannot be loaded or
// the server, a serial line or the pipe cannot be set up, and 0 after --help or a normal stop.
int main(int argc, char** argv) {
  cloudsim::ServerOptions options;
  // -1 means that --port was not given; 0 cannot serve for that, since it asks for a free port.
  int port = -1;
  std::vector<SerialArg> serial;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it, so call it once per option. Whatever follows is
    // taken as the value, even if it looks like an option: "--db --demo" names a database
    // "--demo".
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "cloudsim: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      const auto p = cloudsim::ParseDecimal(value("--port"), 65535);
      if (!p) {
        std::fprintf(stderr, "cloudsim: bad port\n");
        return 2;
      }
      port = static_cast<int>(*p);
    } else if (arg == "--db") {
      options.dbPath = value("--db");
    } else if (arg == "--demo") {
      // The one flag sets three options; code that looks only at options.demo misses the live
      // drives and the showcase ports.
      options.demo = true;
      options.liveDrives = true;
      options.showcasePorts = true;
    } else if (arg == "--log") {
      options.logPath = value("--log");
    } else if (arg == "--sms-code") {
      options.smsCode = value("--sms-code");
    } else if (arg == "--hang-bound") {
      const auto ms = cloudsim::ParseDecimal(value("--hang-bound"), 3600000);
      if (!ms) {
        std::fprintf(stderr, "cloudsim: bad --hang-bound\n");
        return 2;
      }
      options.hangBoundMs = static_cast<int>(*ms);
    } else if (arg == "--fault") {
      std::string error;
      const auto fault = cloudsim::ParseFault(value("--fault"), &error);
      if (!fault) {
        std::fprintf(stderr, "cloudsim: --fault: %s\n", error.c_str());
        return 2;
      }
      options.faults.push_back(*fault);
    } else if (arg == "--defaults") {
      std::string error;
      // The table is loaded while the arguments are still being read and is not kept in options,
      // so it is in place before the server is constructed below.
      if (!drivesim::LoadDefaults(value("--defaults"), &error)) {
        std::fprintf(stderr, "cloudsim: --defaults: %s\n", error.c_str());
        return 1;
      }
    } else if (arg == "--serial") {
      const auto a = ParseSerial(value("--serial"));
      if (!a) {
        std::fprintf(stderr, "cloudsim: bad --serial (PORT 1-247, optional :BAUD)\n");
        return 2;
      }
      serial.push_back(*a);
    } else if (arg == "--factory-unlock" || arg == "--factory-marker") {
      // Both options share this branch; arg itself is passed on so that a message names the one
      // that was given.
      const auto word = ParseWord(value(arg.c_str()));
      if (!word) {
        std::fprintf(stderr, "cloudsim: bad %s (a word, 0-65535 or 0x0000-0xFFFF)\n", arg.c_str());
        return 2;
      }
      (arg == "--factory-unlock" ? options.factoryUnlockWord : options.factoryMarkerWord) = *word;
    } else if (arg == "--backup-fixture") {
      const char* path = value("--backup-fixture");
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      // The image is parsed here only to refuse a bad file at startup; the parsed result is
      // dropped and the text is handed on as read. A file that did not open leaves the stream
      // failed, which selects the "cannot be read" message.
      if (!in || !cloudsim::ParseParamImage(text.str(), &error)) {
        std::fprintf(stderr, "cloudsim: --backup-fixture %s: %s\n", path, in ? error.c_str() : "cannot be read");
        return 1;
      }
      options.backupFixture = text.str();
    } else if (arg == "--demo-backups") {
      const auto n = cloudsim::ParseDecimal(value("--demo-backups"), 999);
      if (!n) {
        std::fprintf(stderr, "cloudsim: bad --demo-backups\n");
        return 2;
      }
      options.demoBackups = static_cast<int>(*n);
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "cloudsim: unknown argument %s\n", arg.c_str());
      Usage();
      return 2;
    }
  }
  if (port < 0) {
    Usage();
    return 2;
  }
  if (options.logPath.empty()) options.logToStderr = true;

  // Block the stop signals in every thread; the main thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Threads inherit the mask of the thread that creates them, so this must come before the server
  // is constructed or any thread started. A stop signal that arrives before sigwait stays pending
  // and is not lost.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection or pipe whose reader has gone then fails with EPIPE instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Started in the background of a terminal, a read of stdin would stop the
  // whole server; ignored, it fails instead and only the commands end.
  std::signal(SIGTTIN, SIG_IGN);

  try {
    cloudsim::CloudServer server(options);
    std::string error;
    if (!server.Start(port, &error)) {
      std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
      return 1;
    }
    // Printed only after Start has succeeded, so that with --port 0 the line can name the port
    // really in use.
    std::printf("listening %s\n", server.url().c_str());
    for (const SerialArg& a : serial) {
      drivesim::LineSettings line;
      line.framing = drivesim::Framing::Rtu;
      line.baud = a.baud;
      line.pace = true;
      const auto path = server.ServeSerial(cloudsim::kDemoDtu, a.port, line, &error);
      if (!path) {
        std::fprintf(stderr, "cloudsim: --serial %d: %s\n", a.port, error.c_str());
        return 1;
      }
      std::printf("serial %d %s\n", a.port, path->c_str());
    }
    // Sends the address lines out before the command thread exists, so no command answer can come
    // ahead of them, and a caller reading through a pipe gets the port at once.
    std::fflush(stdout);
    int wake[2];
    if (pipe(wake) != 0) {
      std::fprintf(stderr, "cloudsim: no pipe\n");
      return 1;
    }
    // std::thread copies its arguments; std::ref makes it work on the server's own service.
    std::thread commands(ServeDriveCommands, std::ref(server.service()), wake[0]);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    const char end = 'x';
    // One byte makes the read end readable, which ends the poll in ServeDriveCommands.
    if (write(wake[1], &end, 1) != 1) std::fprintf(stderr, "cloudsim: cannot end the command reader\n");
    // The thread uses the service and polls wake[0], so it must have finished before the pipe is
    // closed and the server stopped.
    commands.join();
    close(wake[0]);
    close(wake[1]);
    server.Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cloudsim: %s\n", e.what());
    return 1;
  }
  return 0;
}
