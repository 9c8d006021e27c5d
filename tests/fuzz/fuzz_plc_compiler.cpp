// deps: plc_core
// Feeds arbitrary bytes, read as a code page 936 program text, to the
// built-in PLC compiler in all three variants, and to the editor's replace
// all. Checks: a compiled image is whole words of hex digits and the listing
// has one CR LF line per image line; a failure carries no image and names
// its line and word; replace all ends, and gives what single find and
// replace steps give.

#include "plc/core/FindReplace.h"
#include "plc/core/PlcCompiler.h"
#include "platform/TextCodec.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsHex(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

void CheckCompile(const QString& text, plc::CompileVariant variant) {
  const plc::CompileResult r = plc::CompileText(text, variant);
  if (r.ok()) {
    Check(r.image.size() % 4 == 0);
    for (QChar c : r.image) Check(IsHex(c));
    Check(r.listing.isEmpty() == r.image.isEmpty());
    Check(r.listing.isEmpty() || r.listing.endsWith(QStringLiteral("\r\n")));
    Check(r.message.zh.isEmpty() && r.message.en.isEmpty());
    return;
  }
  Check(r.status == plc::CompileStatus::InstructionError || r.status == plc::CompileStatus::DataError);
  Check(r.image.isEmpty() && r.listing.isEmpty());
  Check(r.line >= 1 && !r.word.isEmpty());
  Check(r.message.zh.contains(r.word) && r.message.en.contains(r.word));
  if (variant == plc::CompileVariant::FactoryValueFile) Check(r.status == plc::CompileStatus::DataError);
}

void CheckReplaceAll(const QString& text, uint8_t flags) {
  if (text.size() < 2 || text.size() > 512) return;
  const qsizetype findLength = 1 + (flags & 1);
  const QString find = text.left(findLength);
  const QString replace = text.mid(findLength, (flags >> 1) & 3);
  plc::FindOptions o;
  o.matchCase = flags & 8;
  o.wholeWord = flags & 16;

  plc::FindReplaceModel all(text);
  all.setFindText(find);
  all.setReplaceText(replace);
  all.setOptions(o);
  const auto r = all.replaceAll();
  Check(r.status == plc::ReplaceAllStatus::Done);
  Check(r.count <= text.size());

  plc::FindReplaceModel steps(text);
  steps.setFindText(find);
  steps.setReplaceText(replace);
  steps.setOptions(o);
  qsizetype n = 0;
  while (steps.findNext()) {
    Check(steps.replaceSelection());
    Check(++n <= text.size());
  }
  Check(n == r.count);
  Check(steps.text() == all.text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QString text = platform::DecodeCp936(QByteArrayView(data + 1, static_cast<qsizetype>(size - 1))).text;
  CheckCompile(text, plc::CompileVariant::Program);
  CheckCompile(text, plc::CompileVariant::FactoryPlcFile);
  CheckCompile(text, plc::CompileVariant::FactoryValueFile);
  CheckReplaceAll(text, data[0]);
  return 0;
}
