/*
 * Collects one escaped line per request in memory and passes it on to a file, to stderr or to both
 * when these are set. Add and Notice call Emit while holding mutex_, so lines from several threads
 * stay whole and memory and file keep the same order. Notice leaves the memory alone.
 */
#include "cloudsim/RequestLog.h"

namespace cloudsim {

RequestLog::~RequestLog() {
  if (file_) std::fclose(file_);
}

bool RequestLog::OpenFile(const std::string& path) {
  // The new file is opened before the old one is closed, so a failed open leaves the log writing
  // where it did.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

std::string RequestLog::Escape(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // An ESC byte becomes "\x1B"; bytes from 0x80 up pass unchanged, which keeps UTF-8 text
        // readable.
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out.push_back(kDigits[c >> 4]);
          out.push_back(kDigits[c & 0x0F]);
        } else {
          out.push_back(ch);
        }
    }
  }
  return out;
}

void RequestLog::Add(std::string_view method, std::string_view path, std::string_view text) {
  std::string line;
  line.reserve(method.size() + path.size() + text.size() + 2);
  line.append(method).append(" ").append(Escape(path));
  line.append(" ").append(Escape(text));
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
  Emit(line);
}

void RequestLog::Notice(std::string_view text) {
  std::lock_guard lock(mutex_);
  Emit("# " + Escape(text));
}

// The caller must hold mutex_; locking it again here would deadlock, since std::mutex is not
// recursive.
void RequestLog::Emit(const std::string& line) {
  if (file_) {
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }
  if (toStderr_) std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> RequestLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void RequestLog::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace cloudsim
