// dtusim: a simulated DTU on a pseudo-terminal. Prints the path to open
// (the serial port to give the DTU tool) and answers until interrupted.
//
//   dtusim [--model N] [--fault none|noanswer|badcrc|echo|split|wronglength]
//          [--fault-count N] [--delay MS] [--split-pause MS]
#include "dtusim/DtuSim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ParseFault(const std::string& s, dtusim::Fault& f) {
  using F = dtusim::Fault;
  if (s == "none") f = F::None;
  else if (s == "noanswer") f = F::NoAnswer;
  else if (s == "badcrc") f = F::BadCrc;
  else if (s == "echo") f = F::Echo;
  else if (s == "split") f = F::SplitReply;
  else if (s == "wronglength") f = F::WrongLength;
  else return false;
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: dtusim [--model N] [--fault none|noanswer|badcrc|echo|split|wronglength]\n"
               "              [--fault-count N] [--delay MS] [--split-pause MS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  dtusim::Settings settings;
  dtusim::Fault fault = dtusim::Fault::None;
  int faultCount = -1, delay = 0, splitPause = 50;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--model") settings.model = static_cast<uint8_t>(std::atoi(v.c_str()));
    else if (a == "--fault") { if (!ParseFault(v, fault)) return Usage(); }
    else if (a == "--fault-count") faultCount = std::atoi(v.c_str());
    else if (a == "--delay") delay = std::atoi(v.c_str());
    else if (a == "--split-pause") splitPause = std::atoi(v.c_str());
    else return Usage();
  }

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);  // before the simulator's thread starts

  dtusim::DtuSim sim;
  sim.SetSettings(settings);
  sim.SetFault(fault, faultCount);
  sim.SetReplyDelayMs(delay);
  sim.SetSplitPauseMs(splitPause);
  std::printf("%s\n", sim.slavePath().c_str());
  std::fflush(stdout);

  int sig = 0;
  sigwait(&set, &sig);
  std::fprintf(stderr, "dtusim: %zu requests, %d reboots\n", sim.requestCount(), sim.rebootCount());
  return 0;
}
