#pragma once
// The text commands that drive a simulated drive from outside: the
// drivesim program reads them on stdin, the cloud stand-in for the drive
// behind a DTU port. One command per line, answered with one line,
// "ok [value]" or "error ...":
//
//   get ADDR | set ADDR VALUE | bit ADDR [0|1] | input ADDR [VALUE]
//   fault MODE [ARG [COUNT]] | exception FIRST LAST CODE [read|write]
//   alarm CODE | record CODE [V1 [V2 [V3]]] | tick [N]
//   wave CH sine|square|ramp|constant AMPLITUDE OFFSET PERIOD_MS | wave CH off
//   capture ("ok STATE COMPLETED") | capture speed N
//   capture fault block|poll|arm COUNT [MODE[:ARG]] (default mode noanswer)
//   cam ("ok POINTS M1 S1 M2 S2 ...": a servo's stored cam table)
//
// Numbers are decimal or 0x-hexadecimal.

#include "drivesim/Drive.h"

#include <optional>
#include <string>

namespace drivesim {

// A whole decimal or 0x-hexadecimal number within [min, max].
std::optional<long> ParseNumber(const std::string& text, long min, long max);

// "MODE[:ARG]": ARG is the delay in ms (delay, split) or the exception code
// (exception). False (and `fault` unchanged in its mode) when malformed.
bool ParseFaultArg(const std::string& text, Fault& fault);

// Carries out one command line on `drive`; returns the answer line.
std::string RunCommand(Drive& drive, const std::string& line);

}  // namespace drivesim
