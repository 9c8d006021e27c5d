#include "e2e/support/Display.h"

#include <csignal>

namespace e2e {

bool Display::Start(const QString& workDir, QString* error, QSize size) {
  // -displayfd: the server takes the first free display number and writes
  // it to its standard output once it accepts connections. -r: no key
  // repeats, which the server would make of a key that xdotool pressed
  // when a loaded machine keeps xdotool from letting go of it within the
  // repeat delay (a Down pressed once would move a list twice).
  const QStringList args{QStringLiteral("-r"),
                         QStringLiteral("-displayfd"),
                         QStringLiteral("1"),
                         QStringLiteral("-screen"),
                         QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                         QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"),
                         QStringLiteral("-noreset")};
  // SIGTERM lets the server remove its lock file and socket.
  if (!xvfb_.Start(QStringLiteral("Xvfb"), args, LoopbackEnvironment({}), workDir + QStringLiteral("/xvfb.err"),
                   SIGTERM, error)) {
    return false;
  }
  const std::optional<QString> line = xvfb_.ReadLine(kLongWait);
  bool ok = false;
  const int number = line ? line->trimmed().toInt(&ok) : -1;
  if (!ok || number < 0) {
    if (error) *error = QStringLiteral("Xvfb named no display: ") + xvfb_.ErrorTail();
    xvfb_.Stop();
    return false;
  }
  name_ = QStringLiteral(":%1").arg(number);
  size_ = size;
  return true;
}

}  // namespace e2e
