#pragma once
// A text shared between threads: a QString behind a mutex.

#include <QString>

#include <mutex>

// A text that several threads read and write; every access copies.
class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(QString initial) : text_(std::move(initial)) {}
  SharedText(const SharedText&) = delete;
  SharedText& operator=(const SharedText&) = delete;

  QString get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  void set(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
  }
  void append(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ += text;
  }
  // Reads and writes like a QString, each one copy under the lock.
  SharedText& operator=(const QString& text) {
    set(text);
    return *this;
  }
  operator QString() const { return get(); }
  void clear() { set(QString()); }
  bool isEmpty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_.isEmpty();
  }

 private:
  mutable std::mutex mutex_;
  QString text_;
};
