#pragma once
// One line per request ("GET /orvan/scanPort dtuId=..." with the raw query or
// body, control characters escaped), kept in memory for tests and written to
// a file or stderr as it comes. Other notices (SMS codes) go to the sink only.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cloudsim {

class RequestLog {
 public:
  RequestLog() = default;
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Where lines go besides memory: a file (appended), stderr, or nowhere.
  bool OpenFile(const std::string& path);
  void UseStderr() { toStderr_ = true; }

  void Add(std::string_view method, std::string_view path, std::string_view text);
  void Notice(std::string_view text);

  std::vector<std::string> Lines() const;
  void Clear();

  // Escapes "\\", CR, LF, TAB and other control bytes.
  static std::string Escape(std::string_view text);

 private:
  void Emit(const std::string& line);
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::FILE* file_ = nullptr;
  bool toStderr_ = false;
};

}  // namespace cloudsim
