// deps: plc_core
// Feeds arbitrary bytes, read as a code page 936 program file, to the
// program editor's file texts: the editor's text of the file in the source
// and the numbered view, and the text stored from an editor's text. Checks:
// both views have one CR LF line per line of the file, each numbered line
// starts with its number; a stored text is lines ended by CR LF, and one
// stored from the source view stores again unchanged and reads back as it is.

#include "plc/core/ProgramText.h"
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

// Lines ended by CR LF, no other CR or LF.
qsizetype CrLfLines(const QString& t) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r') {
      Check(i + 1 < t.size() && t[i + 1] == u'\n');
      ++n;
      ++i;
    } else {
      Check(t[i] != u'\n');
    }
  }
  Check(t.isEmpty() || t.endsWith(QStringLiteral("\r\n")));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString file = platform::DecodeCp936(QByteArrayView(data, static_cast<qsizetype>(size))).text;
  const QString source = plc::FormatProgramLines(file, false);
  const QString numbered = plc::FormatProgramLines(file, true);
  const qsizetype lines = CrLfLines(source);
  Check(CrLfLines(numbered) == lines);
  qsizetype line = 0;
  for (qsizetype pos = 0; pos < numbered.size(); pos = numbered.indexOf(QStringLiteral("\r\n"), pos) + 2) {
    Check(numbered.mid(pos).startsWith(QString::number(++line) + u' '));
  }

  // Stored from the source view: no blank line is left, so storing again
  // and reading back change nothing.
  const QString stored = plc::PrepareProgramText(file, false);
  CrLfLines(stored);
  Check(plc::PrepareProgramText(stored, false) == stored);
  Check(plc::FormatProgramLines(stored, false) == stored);
  // From the numbered view: at most one stored line a line of the text.
  Check(CrLfLines(plc::PrepareProgramText(numbered, true)) <= lines);
  return 0;
}
