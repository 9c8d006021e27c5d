#pragma once
// The IO trace file (.iovog), little-endian, no signature:
//
//    N                       int32, number of samples
//    channel flags           11 x int32 (OP1 .. RLY; 1 shown)
//    auto-save interval      uint8
//    N records:
//      states                11 x float (0.0 or 1.0), OP1 .. RLY
//      time marker           uint32 0x8000000A
//      time                  int64, seconds since 1970-01-01 UTC
//
// A file of N samples is 49 + 56 N bytes. Older files may hold a time as a
// single int32 in place of the marker and the int64 (any first word other
// than the marker is that time, sign-extended); the reader takes both.
//
// The reader checks the whole file before it changes anything: N within
// 0..1,000,000, every record complete, every state a finite number, no bytes
// after the last record. A state reads as set when its value truncated to an
// integer is not 0.

#include "platform/MessageService.h"
#include "scope/core/IoTrace.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace scope {

inline constexpr uint32_t kIoTimeMarker = 0x8000000Au;
inline constexpr std::size_t kIoHeaderBytes = 49;
inline constexpr std::size_t kIoRecordBytes = 56;

// The file's bytes for the store and the interval byte.
std::vector<uint8_t> IoTraceBytes(const IoTraceStore& store, uint8_t autoSaveInterval);

enum class IoSaveStatus { Ok, PathNotFound, Failed };
// Writes the file atomically: on failure an existing file stays as it was.
IoSaveStatus SaveIoTraceFile(const QString& path, const IoTraceStore& store, uint8_t autoSaveInterval,
                             QString* error = nullptr);
// "IO示波器图片文件路径错误！" / "生成IO示波器图片文件失败！" (Save) and
// "实时示波器图片文件路径错误！" / "生成实时示波器图片文件失败！" (auto-save).
msg::Bilingual IoSaveFailureText(IoSaveStatus status);
msg::Bilingual IoAutoSaveFailureText(IoSaveStatus status);

// The auto-save dialog's test: the file is created (an existing one emptied).
IoSaveStatus TestCreateIoTraceFile(const QString& path);
// "跟踪图片文件路径错误！" / "生成跟踪图片文件失败！".
msg::Bilingual IoTestCreateFailureText(IoSaveStatus status);

enum class IoLoadStatus {
  Ok,
  NoFile,          // nothing shown: the dialog's file vanished
  Unreadable,      // "无法访问目标文件！"
  Empty,           // "文件为空"
  Truncated,       // ends before its header or records
  TrailingBytes,   // longer than its N records
  CountOutOfRange, // N below 0 or above 1,000,000
  BadNumber,       // a state that is not a finite number
};

struct IoTraceFileData {
  std::array<int32_t, kIoChannels> channelOn{};
  uint8_t autoSaveInterval = 1;
  std::vector<IoBits> bits;
  std::vector<int64_t> times;
};

IoLoadStatus ReadIoTrace(std::span<const uint8_t> bytes, IoTraceFileData& out);
IoLoadStatus LoadIoTraceFile(const QString& path, IoTraceFileData& out);
// Puts a read file into the store (count, flags, records).
void ApplyIoTrace(IoTraceFileData data, IoTraceStore& store);
// The message of a refused load; empty texts for Ok and NoFile.
msg::Bilingual IoLoadFailureText(IoLoadStatus status);

}  // namespace scope
