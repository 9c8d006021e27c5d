// cloudsim: the cloud server stand-in on 127.0.0.1.
//   cloudsim --port 0 [--db path] [--demo] [--log path] [--sms-code 1234]
//            [--hang-bound ms] [--fault kind[,key=value...]]... [--defaults path]
//            [--backup-fixture path] [--demo-backups n]
// Prints "listening http://127.0.0.1:PORT" as its first line and serves until
// SIGTERM or SIGINT.

#include "cloudsim/CloudServer.h"
#include "cloudsim/FormCodec.h"
#include "cloudsim/ParamImage.h"
#include "cloudsim/Store.h"
#include "drivesim/Drive.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <sstream>
#include <string>

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: cloudsim --port N [--db PATH] [--demo] [--log PATH] [--sms-code CODE]\n"
               "                [--hang-bound MS] [--fault KIND[,ms=N][,path=P][,count=N][,msg=TEXT]]...\n"
               "                [--defaults PATH] [--backup-fixture PATH] [--demo-backups N]\n"
               "  --port 0 picks a free port; the request log goes to stderr unless --log is given.\n"
               "  --defaults: the simulated drives' parameter table (data/drive-defaults.tsv).\n"
               "  --backup-fixture: a parameter image text that backupConf answers instead of the drive's.\n"
               "  --demo-backups: with --demo, that many backups of the demo VT31 for the demo user.\n"
               "  fault kinds: slow, hang, http500, nonjson, refuse, truncate\n");
}

}  // namespace

int main(int argc, char** argv) {
  cloudsim::ServerOptions options;
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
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
      options.demo = true;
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
      if (!drivesim::LoadDefaults(value("--defaults"), &error)) {
        std::fprintf(stderr, "cloudsim: --defaults: %s\n", error.c_str());
        return 1;
      }
    } else if (arg == "--backup-fixture") {
      const char* path = value("--backup-fixture");
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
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
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    cloudsim::CloudServer server(options);
    std::string error;
    if (!server.Start(port, &error)) {
      std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
      return 1;
    }
    std::printf("listening %s\n", server.url().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cloudsim: %s\n", e.what());
    return 1;
  }
  return 0;
}
